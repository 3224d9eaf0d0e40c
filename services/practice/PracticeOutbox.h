#pragma once

#include "models/practice/PracticeWire.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

namespace tuvek {

class Preferences;

// The durable queue of answers not yet acknowledged by the server, kept in the preferences store under
// "practice_outbox_v1" as the JSON text of one object: record key "<session id>|<question id>" →
// {"session_id", "question_id", "answer", "client_answered_at"} (keys in that order). No state is kept
// in memory; every operation reads the stored text, changes it and writes it back in one step without
// yielding in between, so operations never interleave. A damaged stored value reads as empty and is
// replaced by the next write. Errors of the preferences store (PreferencesException) propagate.
class PracticeOutbox
{
public:
    static constexpr QLatin1StringView storageKey{"practice_outbox_v1"};
    // Records answered longer ago than this are pruned.
    static constexpr qint64 staleAfterSeconds = 172800;

    // The process-wide outbox over Preferences::instance().
    static PracticeOutbox *instance();

    // `preferences` defaults to Preferences::instance(), looked up on each operation.
    explicit PracticeOutbox(Preferences *preferences = nullptr);

    // Puts the record under its key, replacing an earlier answer to the same question. Completes when
    // the record is on disk; returns `clientAnsweredAt`.
    QCoro::Task<QString> enqueue(QString clientAnsweredAt, QString answer, qint64 questionId,
                                 QString sessionId);
    // The session's records, oldest answer first (ordered by the answer time text). Writes nothing.
    QCoro::Task<QList<OutboxRecord>> forSession(QString sessionId);
    // The number of the session's records (what forSession would return). Writes nothing.
    QCoro::Task<int> countForSession(QString sessionId);
    // Removes the record only when it still carries this answer time; writes only then.
    QCoro::Task<> removeIfSame(QString sessionId, qint64 questionId, QString clientAnsweredAt);
    // The same for every given record (its session, question and answer time; the answer is not
    // compared), in one read and at most one write.
    QCoro::Task<> removeIfSame(QList<OutboxRecord> records);
    // Removes every record of the session; always writes.
    QCoro::Task<> removeForSession(QString sessionId);
    // Removes records answered more than 48 hours before `now` (the current local time when invalid);
    // records whose time does not parse stay. Writes only when something was removed.
    QCoro::Task<> pruneStale(QDateTime now = {});

    // "<session id>|<question id>"
    static QString recordKey(const QString &sessionId, qint64 questionId);
    // Local time as ISO-8601 without zone, with six fractional digits: 2026-12-15T05:37:06.123000
    static QString formatAnswerTime(const QDateTime &localTime);
    // Parses an answer time (with or without fraction; a zone, when present, is honoured). Invalid
    // when the text is no date-time.
    static QDateTime parseAnswerTime(const QString &text);

private:
    Preferences *store() const;

    Preferences *m_preferences;
};

} // namespace tuvek
