// Fuzz target: the catalog reply.
#include "FuzzInput.h"

#include "models/Decode.h"
#include "models/practice/Catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonObject reply;
    if (!tuvek::fuzz::jsonObject(data, size, &reply))
        return 0;
    try {
        (void)tuvek::CatalogMeta::fromJson(reply);
    } catch (const tuvek::DecodeError &) {
        // a refused shape is the expected outcome for most inputs
    }
    return 0;
}
