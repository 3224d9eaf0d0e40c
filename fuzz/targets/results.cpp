// Fuzz target: results as the server hands them out: the finishing reply's results object (score out of
// 400 with its subjects) and the history list of finished sessions.
#include "FuzzInput.h"

#include "models/Decode.h"
#include "models/practice/PracticeResults.h"
#include "services/results/ResultsService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonObject reply;
    if (!tuvek::fuzz::jsonObject(data, size, &reply))
        return 0;
    try {
        (void)tuvek::PracticeResults::fromJson(reply);
    } catch (const tuvek::DecodeError &) {
        // a refused shape is the expected outcome for most inputs
    }
    try {
        (void)tuvek::ResultsService::decodeList(reply);
    } catch (const tuvek::DecodeError &) {
    }
    return 0;
}
