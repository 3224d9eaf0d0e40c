#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tuvek {

// The decoded reply of a practice endpoint. Objects are copies of the reply's objects.
struct PracticeResponse {
    bool success = false;                    // only the JSON literal true
    std::optional<QJsonObject> question;
    std::optional<QJsonObject> results;      // decode with PracticeResults::fromJson
    std::optional<QString> message;
    std::optional<QString> error;            // the server's error code, e.g. "active_session"
    std::optional<QString> sessionId;
    std::optional<QString> sessionKey;       // the guest key a demo start hands out
    std::optional<QJsonObject> review;
    std::optional<QJsonObject> pack;
    std::optional<QJsonObject> local;

    // Validates the types of the keys the client reads and of "action", "correct_answer",
    // "explanation" (text), "is_correct", "is_guest" (boolean), "completed_subjects", "total_subjects"
    // (integer) and "remaining_subjects" (array), each of which may also be null or absent.
    // Throws DecodeError on a value of another type.
    static PracticeResponse fromJson(const QJsonObject &json);
};

} // namespace tuvek
