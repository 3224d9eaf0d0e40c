#pragma once

#include "core/Clock.h"
#include "models/practice/PracticeKinds.h"
#include "models/practice/PracticeWire.h"

#include <QHash>
#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace tuvek {

class PracticeOutbox;
class PracticeService;

// The running session's answers on their way to the disk and to the server. Each answer is written to
// the outbox (off the GUI thread, in the order given); 700 ms after the last answer or move a sync sends
// the session's stored records with the position, and acknowledged records are removed. Sync runs are
// exclusive: a request during a run makes exactly one more pass. Publishes the pending count (answers
// not yet acknowledged) and the save state (saved / saving / unsaved) through signals; a server that
// has closed the session is reported with `serverClosedSession`.
class AnswerSync : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds flushDelay{700};

    AnswerSync(PracticeService *service, PracticeOutbox *outbox, Clock *clock, QObject *parent = nullptr);

    // A session was adopted at `position`, with the service holding `serverPosition`: syncs go to it
    // from now on (the position is sent when the two differ). Recounts what waits for it in the outbox
    // and keeps the position beside it.
    void begin(QString sessionId, std::optional<QString> demoKey, PracticePosition position,
               PracticePosition serverPosition);
    // No session any more: the debounce stops, runs in progress end at their next step, and answers
    // still on their way to the disk finish their write.
    void end();
    bool active() const { return m_active; }

    // Writes the answer to the outbox (it counts as saved once on disk) and arms the debounce.
    void record(OutboxRecord answer);
    // The candidate moved: the position is kept beside the outbox at once and sent with the next sync,
    // armed by the debounce.
    void moved(PracticePosition position);
    void scheduleFlush();
    void cancelDebounce();
    // Writes every unsaved answer again (the save state says Saving until they land or fail).
    void retryUnsaved();
    // While a final submission runs, syncs stand aside.
    void setFinishing(bool finishing) { m_finishing = finishing; }

    // One sync run; never throws.
    QCoro::Task<> flush();
    // Every answer of the session given so far: what the outbox holds (read after all earlier writes,
    // unsaved answers written again first) plus the answers whose write still failed. Throws when the
    // outbox cannot be read.
    QCoro::Task<QList<OutboxRecord>> recordsToSubmit();
    // The session ended with results: its records leave the outbox.
    QCoro::Task<> clearSession(QString sessionId);
    // Drops records older than 48 hours (of any session); failures are logged.
    QCoro::Task<> pruneStale(QDateTime now);
    // Starts a sync unless one runs and waits for the running sync to end, at most `limit`.
    QCoro::Task<> settle(std::chrono::milliseconds limit);
    // Waits until every answer of the session given so far was written (or failed), at most `limit`.
    QCoro::Task<> waitSaved(std::chrono::milliseconds limit);
    // Before the session is let go: every unsaved answer is written again; those the disk still refuses
    // go to the server in a sync of their own (with what the outbox holds), each step within `limit`.
    // Returns the number of answers neither on disk nor acknowledged by the server.
    QCoro::Task<int> secureUnsaved(std::chrono::milliseconds limit);
    // The session is let go with answers neither saved nor sent: they are kept in memory for the rest
    // of the run and come back (laid over the session, written again) when it is begun again.
    void keepUnsavedForLater();
    // The answers kept for the session by keepUnsavedForLater.
    QList<OutboxRecord> keptFor(const QString &sessionId) const { return m_kept.value(sessionId).values(); }

    // Answers of the session whose write failed; kept here and written again on the next answer, sync
    // and submission.
    int unsaved() const { return int(m_unsaved.size()); }
    int pending() const { return m_pending; }
    SaveState saveState() const;
    bool flushing() const { return m_flushing; }

Q_SIGNALS:
    void pendingChanged(int pending);
    void saveStateChanged(tuvek::SaveState state);
    // The server answered a sync with results or "session_completed": the session is closed there.
    void serverClosedSession();
    // A sync run ended.
    void idle();

private:
    // A new run (or none): results still on their way for the earlier one are dropped.
    void restart(bool active);
    void post(OutboxRecord answer);
    QCoro::Task<> write(OutboxRecord answer, quint64 generation);
    // The stored records with the unsaved answers laid over them (each replacing an older record).
    static QList<OutboxRecord> withUnsaved(QList<OutboxRecord> records, const QList<OutboxRecord> &refused);
    QList<OutboxRecord> withUnsaved(QList<OutboxRecord> records) const;
    QCoro::Task<> refreshPending();
    // Keeps the current position and the positions reported to the service on disk; writes one at a
    // time, the latest winning.
    void storePosition();
    QCoro::Task<> writePositions();
    void setPending(int pending);
    void publishSaveState();

    PracticeService *m_service;
    PracticeOutbox *m_outbox;
    Clock *m_clock;
    std::unique_ptr<ClockTimer> m_debounce;

    bool m_active = false;
    quint64 m_generation = 0;  // raised by begin and end
    QString m_sessionId;
    std::optional<QString> m_demoKey;
    PracticePosition m_position;
    QList<PracticePosition> m_reported;  // positions the service may hold from us (SavedPosition)
    std::optional<std::pair<QString, SavedPosition>> m_positionToStore;  // the latest, not yet written
    bool m_storingPosition = false;
    bool m_positionDirty = false;
    quint64 m_positionVersion = 0;  // raised by every move
    bool m_flushing = false;
    bool m_flushAgain = false;
    bool m_finishing = false;
    int m_pending = 0;
    int m_writing = 0;  // this session's answers on their way to the disk
    QHash<qint64, OutboxRecord> m_unsaved;   // by question: the latest answer, whose write failed
    QHash<qint64, QString> m_latestAt;       // by question: the answer time of the latest answer
    QHash<QString, QHash<qint64, OutboxRecord>> m_kept; // by session: unsaved answers of sessions let go
    SaveState m_saveState = SaveState::Saved;
};

} // namespace tuvek
