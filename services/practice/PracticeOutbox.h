#pragma once

#include "models/practice/PracticeWire.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>

namespace tuvek {

class Preferences;

// The durable queue of answers not yet acknowledged by the server, kept in the preferences store under
// "practice_outbox_v1" as the JSON text of one object: record key "<session id>|<question id>" →
// {"session_id", "question_id", "answer", "client_answered_at"} (keys in that order). No state is kept
// in memory. Every operation is handed to the one outbox worker thread (OutboxWorker) and runs there as
// one OutboxStore call: read the stored text, change it, write it back durably. The caller's thread
// never waits for the disk; it resumes when the work is done. Operations run in the order they were
// called (across all outboxes of the process), so a read sees every write called before it. A damaged
// stored value reads as empty and is replaced by the next write. Errors of the preferences store
// (PreferencesException) propagate to the awaiting caller; a failed write leaves the stored text as it was.
class PracticeOutbox
{
public:
    static constexpr QLatin1StringView storageKey{"practice_outbox_v1"};
    // The candidate's place per session, kept beside the records (SavedPosition).
    static constexpr QLatin1StringView positionKey{"practice_position_v1"};
    // Records answered longer ago than this are pruned.
    static constexpr qint64 staleAfterSeconds = 172800;

    // The process-wide outbox over Preferences::instance().
    static PracticeOutbox *instance();

    // Writes the outbox's new text (on the worker thread); the default stores it under storageKey.
    using Writer = std::function<void(Preferences &preferences, const QString &text)>;

    // `preferences` defaults to Preferences::instance(), looked up on each call.
    explicit PracticeOutbox(Preferences *preferences = nullptr, Writer writer = {});
    // Waits until the work already handed over is done.
    ~PracticeOutbox();
    PracticeOutbox(const PracticeOutbox &) = delete;
    PracticeOutbox &operator=(const PracticeOutbox &) = delete;

    // Blocks until every operation called so far has run (for shutdown, tools and tests).
    static void drain();
    // For the end of the program, while threads still run: every operation called so far reaches the
    // disk and the worker thread ends; later operations run on the caller's thread.
    static void shutDown();

    // Puts the record under its key, replacing an earlier answer to the same question. Completes when
    // the record is on disk (throws when it could not be written); returns `clientAnsweredAt`.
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
    // Removes every record of the session, and its saved position; always writes.
    QCoro::Task<> removeForSession(QString sessionId);
    // Removes records answered more than 48 hours before `now` (the current local time when invalid),
    // and positions saved that long ago; records whose time does not parse stay. Writes only when
    // something was removed.
    QCoro::Task<> pruneStale(QDateTime now = {});

    // Keeps the candidate's place in the session (replacing the one kept before); completes when it is
    // on disk.
    QCoro::Task<> savePosition(QString sessionId, SavedPosition saved);
    // The place kept for the session, or none.
    QCoro::Task<std::optional<SavedPosition>> positionFor(QString sessionId);

    // "<session id>|<question id>"
    static QString recordKey(const QString &sessionId, qint64 questionId);
    // Local time as ISO-8601 without zone, with six fractional digits: 2026-12-15T05:37:06.123000
    static QString formatAnswerTime(const QDateTime &localTime);
    // Parses an answer time (with or without fraction; a zone, when present, is honoured). Invalid
    // when the text is no date-time.
    static QDateTime parseAnswerTime(const QString &text);

private:
    struct StoreRef {
        Preferences *preferences;
        Writer writer;
    };
    StoreRef storeRef() const;

    Preferences *m_preferences;
    Writer m_writer;
};

} // namespace tuvek
