// Fuzz target: the marketer's status reply (commission statement) and the account of a log-in reply.
#include "FuzzInput.h"

#include "models/Decode.h"
#include "models/marketer/Marketer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Qt::StringLiterals;
    QJsonObject reply;
    if (!tuvek::fuzz::jsonObject(data, size, &reply))
        return 0;
    try {
        (void)tuvek::MarketerStatement::fromReply(reply);
    } catch (const tuvek::DecodeError &) {
        // a refused shape is the expected outcome for most inputs
    }
    try {
        (void)tuvek::MarketerLoginResult::fromJson(reply.value("marketer"_L1).toObject());
    } catch (const tuvek::DecodeError &) {
    }
    return 0;
}
