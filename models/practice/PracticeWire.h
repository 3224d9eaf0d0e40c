#pragma once

// The JSON records the practice endpoints exchange, apart from the reply envelope (PracticeResponse)
// and the results (PracticeResults): pack questions, the server's copy of the answers, outbox records
// and the progress body of sync and the final submissions.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvek {

// One answer option of a pack question.
struct PackOption {
    QString letter;
    QString text;
    bool operator==(const PackOption &) const = default;
};

// One question of a pack, as the server sends it.
struct PackQuestion {
    qint64 id = 0;
    QString questionText;                  // may hold HTML and markdown; empty when absent
    QList<PackOption> options;             // in the order the reply object yields them (letter order)
    std::optional<QString> correctAnswer;  // present in packs of sessions that reveal solutions
    std::optional<QString> explanation;

    // Throws DecodeError when "id" is missing or not a number.
    static PackQuestion fromJson(const QJsonObject &json);
    bool operator==(const PackQuestion &) const = default;
};

// The questions of a pack object, in order. A "questions" value that is not an array gives none;
// elements that are not objects or fail to decode are skipped. Never throws.
QList<PackQuestion> decodePackQuestions(const QJsonObject &pack);

// The subject a pack belongs to: its "subject" in text form, else `requestedSubject`.
QString packSubject(const QJsonObject &pack, const QString &requestedSubject);

// An answer the server already holds, from the "answers" object of a reply's "local" object.
struct ServerAnswer {
    qint64 questionId = 0;
    QString letter;
    std::optional<QString> at;  // the answer time the server holds ("at", in text form), if any
    bool operator==(const ServerAnswer &) const = default;
};

// Entries of `local["answers"]` whose key parses as an integer and whose value is an object with a
// non-null "letter" (taken in text form, with "at" when present). Anything else is skipped; never throws.
QList<ServerAnswer> decodeServerAnswers(const QJsonObject &local);

// One unsent answer, as kept in the practice outbox.
struct OutboxRecord {
    QString sessionId;
    qint64 questionId = 0;
    QString answer;             // the option letter
    QString clientAnsweredAt;   // local time of answering, ISO-8601 without zone

    // The element of a request's "answers" array: "question_id", "answer", "client_answered_at".
    QJsonObject toAnswerJson() const;
    bool operator==(const OutboxRecord &) const = default;
};

// The "answers" array of a progress body, in the records' order.
QJsonArray answersPayload(const QList<OutboxRecord> &records);

// The candidate's place in a session, sent as "position".
struct PracticePosition {
    QString subject;
    int questionIndex = 0;           // zero-based, within the subject
    QStringList subjectsCompleted;   // in completion order

    // "subject", "question_index", "subjects_completed"
    QJsonObject toJson() const;
    // The same keys back: "subject" a text, "question_index" an integer in the int range,
    // "subjects_completed" an array of texts; none for anything else. Never throws.
    static std::optional<PracticePosition> fromJson(const QJsonValue &json);
    bool operator==(const PracticePosition &) const = default;
};

// The candidate's place in a session as this machine last knew it, kept beside the outbox so that a
// resume after a crash returns there: `position` is the client's own, `reported` the positions the
// service may hold from this machine (the one it held at adoption, and those sent since the last
// acknowledged sync). When the service's position is one of these, nobody else has moved the session
// since, and the client's own position is the newer one.
struct SavedPosition {
    PracticePosition position;
    QList<PracticePosition> reported;
    QString savedAt;  // local time of the save (ISO-8601 without zone), for pruning

    QJsonObject toJson() const;
    static std::optional<SavedPosition> fromJson(const QJsonValue &json);
    bool operator==(const SavedPosition &) const = default;
};

// The body of sync, submit, done and force-submit: "session_id", "answers", "position".
QJsonObject progressBody(const QString &sessionId, const QList<OutboxRecord> &records,
                         const PracticePosition &position);

} // namespace tuvek
