// Fuzz target: the documents list of the study library.
#include "FuzzInput.h"

#include "models/Decode.h"
#include "models/documents/AppDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonObject reply;
    if (!tuvek::fuzz::jsonObject(data, size, &reply))
        return 0;
    try {
        (void)tuvek::AppDocument::listFromJson(reply);
    } catch (const tuvek::DecodeError &) {
        // a refused shape is the expected outcome for most inputs
    }
    return 0;
}
