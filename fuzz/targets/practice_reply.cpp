// Fuzz target: the practice reply envelope with its results and the server's stored answers.
#include "FuzzInput.h"

#include "models/Decode.h"
#include "models/practice/PracticeResponse.h"
#include "models/practice/PracticeResults.h"
#include "models/practice/PracticeWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonObject reply;
    if (!tuvek::fuzz::jsonObject(data, size, &reply))
        return 0;
    try {
        const tuvek::PracticeResponse response = tuvek::PracticeResponse::fromJson(reply);
        if (response.results)
            (void)tuvek::PracticeResults::fromJson(*response.results);
        (void)tuvek::decodeServerAnswers(reply);
    } catch (const tuvek::DecodeError &) {
        // a refused shape is the expected outcome for most inputs
    }
    return 0;
}
