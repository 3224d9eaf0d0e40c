// Fuzz target: the candidate record (also after the round trip through the cached copy) and the version reply.
#include "FuzzInput.h"

#include "models/Decode.h"
#include "models/accounts/User.h"
#include "models/accounts/VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonObject reply;
    if (!tuvek::fuzz::jsonObject(data, size, &reply))
        return 0;
    try {
        const tuvek::User user = tuvek::User::fromJson(reply);
        (void)tuvek::User::fromJson(user.toJson()); // what is cached must decode again
        (void)tuvek::VersionInfo::fromJson(reply);
    } catch (const tuvek::DecodeError &) {
        // a refused shape is the expected outcome for most inputs
    }
    return 0;
}
