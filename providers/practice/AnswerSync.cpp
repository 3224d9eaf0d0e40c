#include "providers/practice/AnswerSync.h"

#include "core/SignalWait.h"
#include "providers/ErrorText.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeService.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>

namespace tuvek {

using namespace std::chrono;

namespace {

QString currentErrorText()
{
    return errorTextOf(std::current_exception(), QStringLiteral("Something went wrong."));
}

// Opens once, on the first of several events (a run ending, a time limit).
class Gate : public QObject
{
    Q_OBJECT
public:
    bool released = false;
    void release()
    {
        if (released)
            return;
        released = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// The outcome of one sync sent on its own (leaving with unsaved answers): the reply, if one came.
class SyncOutcome : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::optional<PracticeResponse> reply;
Q_SIGNALS:
    void finished();
};

QCoro::Task<> sendSync(PracticeService *service, QJsonObject body, std::optional<QString> demoKey,
                       std::shared_ptr<SyncOutcome> outcome)
{
    try {
        outcome->reply = co_await service->sync(body, demoKey);
    } catch (...) {
        // No reply: the answers stay unsaved.
    }
    outcome->done = true;
    Q_EMIT outcome->finished();
}

} // namespace

AnswerSync::AnswerSync(PracticeService *service, PracticeOutbox *outbox, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_outbox(outbox)
    , m_clock(clock)
    , m_debounce(clock->createTimer())
{
    m_debounce->setSingleShot(true);
    connect(m_debounce.get(), &ClockTimer::timeout, this, [this] { flush(); });
}

void AnswerSync::begin(QString sessionId, std::optional<QString> demoKey, PracticePosition position,
                       PracticePosition serverPosition)
{
    restart(true);
    m_sessionId = std::move(sessionId);
    m_demoKey = std::move(demoKey);
    m_position = std::move(position);
    m_positionDirty = m_position != serverPosition;
    m_reported = {std::move(serverPosition)};
    storePosition();
    // Answers this run could not save when the session was let go: written again now.
    const QHash<qint64, OutboxRecord> kept = m_kept.take(m_sessionId);
    for (const OutboxRecord &answer : kept) {
        m_latestAt.insert(answer.questionId, answer.clientAnsweredAt);
        post(answer);
    }
    refreshPending(); // answers waiting from an earlier run count as pending until acknowledged
}

void AnswerSync::end()
{
    restart(false);
}

void AnswerSync::restart(bool active)
{
    m_debounce->stop();
    ++m_generation;
    m_active = active;
    m_finishing = false;
    m_writing = 0;
    m_unsaved.clear();
    m_latestAt.clear();
    setPending(0);
    publishSaveState();
}

void AnswerSync::record(OutboxRecord answer)
{
    if (!m_active || answer.sessionId != m_sessionId) {
        write(std::move(answer), 0); // kept on disk for its session; nothing to count or sync here
        return;
    }
    // This answer replaces any earlier one to the question, saved or not.
    m_latestAt.insert(answer.questionId, answer.clientAnsweredAt);
    m_unsaved.remove(answer.questionId);
    retryUnsaved();
    post(std::move(answer));
    scheduleFlush();
}

void AnswerSync::post(OutboxRecord answer)
{
    ++m_writing;
    publishSaveState();
    write(std::move(answer), m_generation);
}

void AnswerSync::retryUnsaved()
{
    const QList<OutboxRecord> again = m_unsaved.values();
    m_unsaved.clear();
    for (const OutboxRecord &answer : again)
        post(answer);
}

QCoro::Task<> AnswerSync::write(OutboxRecord answer, quint64 generation)
{
    QPointer<AnswerSync> self(this);
    bool saved = false;
    try {
        co_await m_outbox->enqueue(answer.clientAnsweredAt, answer.answer, answer.questionId, answer.sessionId);
        saved = true;
    } catch (...) {
        qWarning().noquote() << "[Practice] Could not save an answer:" << currentErrorText();
    }
    if (!self || generation == 0 || generation != m_generation)
        co_return;
    --m_writing;
    // Kept for another try unless a newer answer to the question has come since.
    if (!saved && m_latestAt.value(answer.questionId) == answer.clientAnsweredAt)
        m_unsaved.insert(answer.questionId, answer);
    publishSaveState();
    co_await refreshPending();
}

void AnswerSync::moved(PracticePosition position)
{
    m_position = std::move(position);
    m_positionDirty = true;
    ++m_positionVersion;
    storePosition();
    scheduleFlush();
}

void AnswerSync::storePosition()
{
    if (!m_active)
        return;
    m_positionToStore.emplace(m_sessionId,
                              SavedPosition{m_position, m_reported, PracticeOutbox::formatAnswerTime(m_clock->now())});
    if (!m_storingPosition)
        writePositions();
}

QCoro::Task<> AnswerSync::writePositions()
{
    QPointer<AnswerSync> self(this);
    m_storingPosition = true;
    while (m_positionToStore) {
        const std::pair<QString, SavedPosition> next = *std::exchange(m_positionToStore, std::nullopt);
        try {
            co_await m_outbox->savePosition(next.first, next.second);
        } catch (...) {
            // The position is a convenience: without it a resume returns to the service's position.
            qWarning().noquote() << "[Practice] Could not keep the position:" << currentErrorText();
        }
        if (!self)
            co_return;
    }
    m_storingPosition = false;
}

void AnswerSync::scheduleFlush()
{
    m_debounce->start(flushDelay);
}

void AnswerSync::cancelDebounce()
{
    m_debounce->stop();
}

SaveState AnswerSync::saveState() const
{
    if (!m_unsaved.isEmpty())
        return SaveState::Unsaved;
    return m_writing > 0 ? SaveState::Saving : SaveState::Saved;
}

void AnswerSync::publishSaveState()
{
    const SaveState state = saveState();
    if (state == m_saveState)
        return;
    m_saveState = state;
    Q_EMIT saveStateChanged(state);
}

void AnswerSync::setPending(int pending)
{
    if (pending == m_pending)
        return;
    m_pending = pending;
    Q_EMIT pendingChanged(pending);
}

QCoro::Task<> AnswerSync::refreshPending()
{
    if (!m_active)
        co_return;
    QPointer<AnswerSync> self(this);
    const quint64 generation = m_generation;
    try {
        const QList<OutboxRecord> stored = co_await m_outbox->forSession(m_sessionId);
        if (!self || generation != m_generation)
            co_return;
        // Answers not on disk are pending too.
        QSet<qint64> questions;
        for (const OutboxRecord &r : stored)
            questions.insert(r.questionId);
        for (auto it = m_unsaved.cbegin(); it != m_unsaved.cend(); ++it)
            questions.insert(it.key());
        setPending(int(questions.size()));
    } catch (...) {
        // The count stays as it was; the next write or sync recounts.
    }
}

QCoro::Task<> AnswerSync::flush()
{
    if (!m_active || m_finishing)
        co_return;
    if (m_flushing) {
        m_flushAgain = true;
        co_return;
    }
    QPointer<AnswerSync> self(this);
    m_flushing = true;
    retryUnsaved(); // only what reached the disk is sent
    try {
        do {
            m_flushAgain = false;
            if (!m_active || m_finishing)
                break;
            const quint64 generation = m_generation;
            const QString sessionId = m_sessionId;
            const std::optional<QString> demoKey = m_demoKey;

            // The outbox runs its work in order, so this read comes after every answer written so far.
            const QList<OutboxRecord> records = co_await m_outbox->forSession(sessionId);
            if (!self)
                co_return;
            if (generation != m_generation)
                continue;
            const quint64 positionVersion = m_positionVersion;
            if (records.isEmpty() && !m_positionDirty)
                continue; // nothing to tell, unless a further request came in meanwhile

            // From now on the service may hold this position: kept among the reported ones, so that a
            // resume after a crash still knows the client's own place is newer.
            const PracticePosition sent = m_position;
            if (!m_reported.contains(sent)) {
                m_reported.append(sent);
                while (m_reported.size() > 8)
                    m_reported.removeFirst();
                storePosition();
            }
            const QJsonObject body = progressBody(sessionId, records, sent);
            const PracticeResponse reply = co_await m_service->sync(body, demoKey);
            if (!self)
                co_return;
            if (!reply.success) {
                if ((reply.results || reply.error == QLatin1String("session_completed"))
                    && generation == m_generation) {
                    Q_EMIT serverClosedSession();
                }
                break;
            }
            if (generation == m_generation)
                m_reported = {sent}; // the service holds it now (kept on disk with the next save)
            co_await m_outbox->removeIfSame(records);
            if (!self)
                co_return;
            // A move made while the request was in flight is still to be reported.
            if (generation == m_generation && m_positionVersion == positionVersion)
                m_positionDirty = false;
            co_await refreshPending();
            if (!self)
                co_return;
        } while (m_flushAgain);
    } catch (...) {
        // Syncs fail quietly; the outbox keeps everything for the next trigger.
    }
    if (!self)
        co_return;
    m_flushing = false;
    m_flushAgain = false;
    Q_EMIT idle();
}

QList<OutboxRecord> AnswerSync::withUnsaved(QList<OutboxRecord> records, const QList<OutboxRecord> &refused)
{
    // Answers the disk refused (and may refuse again) still go to the server, each in place of an
    // older stored answer to its question.
    for (const OutboxRecord &answer : refused) {
        const bool stored = std::any_of(records.cbegin(), records.cend(), [&](const OutboxRecord &r) {
            return r.questionId == answer.questionId && r.clientAnsweredAt >= answer.clientAnsweredAt;
        });
        if (stored)
            continue;
        records.removeIf([&](const OutboxRecord &r) { return r.questionId == answer.questionId; });
        records.append(answer);
    }
    return records;
}

QList<OutboxRecord> AnswerSync::withUnsaved(QList<OutboxRecord> records) const
{
    return withUnsaved(std::move(records), m_unsaved.values());
}

QCoro::Task<QList<OutboxRecord>> AnswerSync::recordsToSubmit()
{
    const QList<OutboxRecord> refused = m_unsaved.values();
    retryUnsaved();
    QList<OutboxRecord> stored = co_await m_outbox->forSession(m_sessionId);
    co_return withUnsaved(std::move(stored), refused);
}

QCoro::Task<> AnswerSync::clearSession(QString sessionId)
{
    try {
        co_await m_outbox->removeForSession(sessionId);
    } catch (...) {
        // The server holds these answers now; stale records age out of the outbox.
        qWarning().noquote() << "[Practice] Could not clear the finished session's outbox:" << currentErrorText();
    }
}

QCoro::Task<> AnswerSync::pruneStale(QDateTime now)
{
    try {
        co_await m_outbox->pruneStale(now);
    } catch (...) {
        qWarning().noquote() << "[Practice] Could not prune the outbox:" << currentErrorText();
    }
}

QCoro::Task<> AnswerSync::settle(milliseconds limit)
{
    m_debounce->stop();
    flush();
    if (!m_flushing)
        co_return;
    Gate gate;
    auto timer = m_clock->singleShot(limit);
    connect(timer.get(), &ClockTimer::timeout, &gate, &Gate::release);
    connect(this, &AnswerSync::idle, &gate, &Gate::release);
    co_await signalOnce(&gate, &Gate::opened);
}

QCoro::Task<int> AnswerSync::secureUnsaved(milliseconds limit)
{
    QPointer<AnswerSync> self(this);
    const microseconds deadline = m_clock->monotonic() + limit;
    auto left = [this, deadline] {
        return std::max(duration_cast<milliseconds>(deadline - m_clock->monotonic()), milliseconds(0));
    };
    // A sync of what is on disk; it writes the unsaved answers again first.
    co_await settle(left());
    if (!self)
        co_return 0;
    co_await waitSaved(left());
    if (!self)
        co_return 0;
    if (m_unsaved.isEmpty() || !m_active || m_flushing || left() == milliseconds(0))
        co_return int(m_unsaved.size());

    // The disk still refuses them: one sync carries them with what the outbox holds.
    const quint64 generation = m_generation;
    const quint64 positionVersion = m_positionVersion;
    m_flushing = true;
    try {
        QList<OutboxRecord> stored = co_await m_outbox->forSession(m_sessionId);
        if (!self)
            co_return 0;
        const QList<OutboxRecord> records = withUnsaved(std::move(stored));
        if (generation == m_generation) {
            const PracticePosition sentPosition = m_position;
            if (!m_reported.contains(sentPosition)) {
                m_reported.append(sentPosition);
                storePosition();
            }
            const QJsonObject body = progressBody(m_sessionId, records, sentPosition);
            // The request may outlast the limit; its late reply then changes nothing here.
            auto outcome = std::make_shared<SyncOutcome>();
            sendSync(m_service, body, m_demoKey, outcome);
            Gate gate;
            auto timer = m_clock->singleShot(left());
            connect(timer.get(), &ClockTimer::timeout, &gate, &Gate::release);
            connect(outcome.get(), &SyncOutcome::finished, &gate, &Gate::release);
            if (!outcome->done)
                co_await signalOnce(&gate, &Gate::opened);
            const std::optional<PracticeResponse> reply = outcome->reply;
            if (!self)
                co_return 0;
            if (reply && reply->success && generation == m_generation) {
                // The server holds them now: the answers sent are safe, unless a newer one came since.
                for (const OutboxRecord &r : records) {
                    const auto it = m_unsaved.constFind(r.questionId);
                    if (it != m_unsaved.cend() && it->clientAnsweredAt == r.clientAnsweredAt)
                        m_unsaved.remove(r.questionId);
                }
                m_reported = {sentPosition};
                if (m_positionVersion == positionVersion)
                    m_positionDirty = false;
                publishSaveState();
                co_await m_outbox->removeIfSame(records);
                if (!self)
                    co_return 0;
                co_await refreshPending();
                if (!self)
                    co_return 0;
            }
        }
    } catch (...) {
        // The outbox cannot even be read: the answers stay unsaved.
    }
    if (!self)
        co_return 0;
    m_flushing = false;
    Q_EMIT idle();
    co_return int(m_unsaved.size());
}

void AnswerSync::keepUnsavedForLater()
{
    if (!m_active || m_unsaved.isEmpty())
        return;
    QHash<qint64, OutboxRecord> &kept = m_kept[m_sessionId];
    for (const OutboxRecord &answer : std::as_const(m_unsaved))
        kept.insert(answer.questionId, answer);
    m_unsaved.clear();
    publishSaveState();
}

QCoro::Task<> AnswerSync::waitSaved(milliseconds limit)
{
    if (m_writing == 0)
        co_return;
    Gate gate;
    auto timer = m_clock->singleShot(limit);
    connect(timer.get(), &ClockTimer::timeout, &gate, &Gate::release);
    connect(this, &AnswerSync::saveStateChanged, &gate, [this, &gate] {
        if (m_writing == 0)
            gate.release();
    });
    co_await signalOnce(&gate, &Gate::opened);
}

} // namespace tuvek

#include "AnswerSync.moc"
