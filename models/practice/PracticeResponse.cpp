/*
 * Decodes a practice endpoint reply in two steps. First it checks the types of keys the client
 * never reads, so a badly typed reply throws DecodeError before anything is kept. Then the keys it
 * does read fill a PracticeResponse.
 */
#include "models/practice/PracticeResponse.h"

#include "models/Decode.h"

namespace tuvek {

using namespace Qt::StringLiterals;

PracticeResponse PracticeResponse::fromJson(const QJsonObject &json)
{
    using namespace decode;
    // Keys the client takes nothing from still have to carry the agreed types.
    checkStringOrNull(json, "action"_L1);
    checkStringOrNull(json, "correct_answer"_L1);
    checkStringOrNull(json, "explanation"_L1);
    checkBoolOrNull(json, "is_correct"_L1);
    checkBoolOrNull(json, "is_guest"_L1);
    checkIntOrNull(json, "completed_subjects"_L1);
    checkIntOrNull(json, "total_subjects"_L1);
    checkArrayOrNull(json, "remaining_subjects"_L1);

    PracticeResponse r;
    const QJsonValue success = json.value("success"_L1);
    // A missing key, the string "true" and the number 1 all give false.
    r.success = success.isBool() && success.toBool();
    r.message = optionalString(json, "message"_L1);
    r.error = optionalString(json, "error"_L1);
    r.sessionId = optionalString(json, "session_id"_L1);
    r.sessionKey = optionalString(json, "session_key"_L1);
    r.question = objectOrNone(json, "question"_L1);
    r.results = objectOrNone(json, "results"_L1);
    r.review = objectOrNone(json, "review"_L1);
    r.pack = objectOrNone(json, "pack"_L1);
    r.local = objectOrNone(json, "local"_L1);
    return r;
}

} // namespace tuvek
