/*
 * Records how long each question of the running practice session stays on screen and stores the
 * times through PracticeRecords. It follows PracticeNotifier's state: begin starts on a new
 * unfinished session, follow runs on each change, and end runs when the session goes away. fold
 * adds monotonic time to whichever log is live: the Run delta until the stored log for the session
 * loads, then the merged m_times that save writes. A checkpoint timer and program quit also fold
 * and save. A session ending before its stored log loads waits in m_waiting and is merged and
 * saved when the load answers.
 */
#include "providers/practice/SessionRecorder.h"

#include "models/practice/KeptSession.h"
#include "providers/practice/LocalSession.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/practice/PracticeRecords.h"

#include <QCoreApplication>

namespace tuvek {

using namespace std::chrono;

SessionRecorder::SessionRecorder(PracticeNotifier *notifier, PracticeRecords *records, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_records(records ? records : PracticeRecords::instance())
    , m_clock(clock ? clock : Clock::system())
    , m_checkpoint(m_clock->createTimer())
{
    connect(m_checkpoint.get(), &ClockTimer::timeout, this, [this] {
        fold();
        save();
    });
    connect(notifier, &PracticeNotifier::stateChanged, this, &SessionRecorder::onStateChanged);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // Closing the program keeps the last seconds too (a kill loses at most one checkpoint's worth).
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (!m_sessionId.isEmpty()) {
                fold();
                save();
            }
        });
    }
    // Runs once here so that a session already in progress is picked up without waiting for a
    // state change.
    onStateChanged();
}

SessionRecorder::~SessionRecorder() = default;

void SessionRecorder::attach(PracticeNotifier *notifier)
{
    // The static pointer allows one recorder at a time. The recorder is parented to the notifier,
    // so if that notifier is destroyed the pointer clears and the next attach creates another.
    static QPointer<SessionRecorder> recorder;
    if (!recorder)
        recorder = new SessionRecorder(notifier, nullptr, nullptr, notifier);
}

std::optional<QuestionTimes> SessionRecorder::times() const
{
    if (m_sessionId.isEmpty())
        return std::nullopt;
    // Before the stored log arrives, only this run's delta is known.
    return m_baseLoaded ? m_times : m_run.delta;
}

void SessionRecorder::onStateChanged()
{
    if (!m_notifier)
        return;
    const LocalSession *session = m_notifier->session();
    const PracticeState &state = m_notifier->state();
    // A tracked session that vanished or was replaced ends. It counts as finished only when no
    // session remains and the state is complete for that same id.
    if (!m_sessionId.isEmpty() && (!session || session->sessionId != m_sessionId))
        end(!session && state.isComplete() && state.sessionId() == m_sessionId);
    // A session is begun only when none is tracked and the state is not already complete.
    if (session && m_sessionId.isEmpty() && !state.isComplete())
        begin(*session);
    if (session && session->sessionId == m_sessionId)
        follow(*session);
}

void SessionRecorder::begin(const LocalSession &session)
{
    m_sessionId = session.sessionId;
    m_run = Run{};
    QuestionTimes &log = m_run.delta;
    log.sessionId = session.sessionId;
    log.mode = session.mode;
    log.durationMinutes = session.isTimed() ? session.examDurationMinutes : 0;
    for (const QString &subject : session.subjectOrder)
        log.setQuestionCount(subject, 0);
    for (auto it = session.answers.cbegin(); it != session.answers.cend(); ++it)
        m_run.answeredAtAdoption.insert(it.key());
    // True when the server reports less than freshStart elapsed and no answers. merged uses it as
    // the completeness of a log that has no stored base.
    m_run.startedHere = session.serverElapsed < freshStart && session.answers.isEmpty();
    m_times = QuestionTimes{};
    m_baseLoaded = false;
    m_shown.reset();
    m_answered = int(session.answers.size());
    // -1 matches no pack version, so the first follow always reads packs and counts.
    m_packVersion = -1;
    m_packs.clear();
    m_subjects.clear();
    m_foldedAt = m_clock->monotonic();
    m_checkpoint->start(duration_cast<milliseconds>(checkpointEvery));

    m_records->prune(m_clock->now());
    const QString id = m_sessionId;
    // The load answers later. The callback carries the id so that a reply for an earlier session
    // reaches m_waiting instead of the current log.
    m_records->loadTimes(id, this, [this, id](std::optional<QuestionTimes> base) { baseLoaded(id, std::move(base)); });
}

QuestionTimes SessionRecorder::merged(const std::optional<QuestionTimes> &base, const Run &run)
{
    QuestionTimes log;
    if (base) {
        log = *base;
        // An answer this log never timed was given where the log was not kept.
        for (qint64 id : run.answeredAtAdoption)
            if (!base->entry(id))
                log.complete = false;
    } else {
        log.complete = run.startedHere;
    }
    log.sessionId = run.delta.sessionId;
    log.mode = run.delta.mode;
    log.durationMinutes = run.delta.durationMinutes;
    for (qsizetype s = 0; s < run.delta.subjects.size(); ++s) {
        const int count = run.delta.questionCounts.value(s);
        const qsizetype known = log.subjects.indexOf(run.delta.subjects.at(s));
        // A delta count of 0 (pack not yet seen) does not overwrite a stored count, but a subject
        // the base lacks is still listed with 0.
        if (count > 0 || known < 0)
            log.setQuestionCount(run.delta.subjects.at(s), count > 0 ? count : 0);
    }
    for (const QuestionTimes::Entry &e : run.delta.entries)
        log.add(e.questionId, run.delta.subjects.at(e.subjectIndex), e.number, e.ms);
    log.finished = run.delta.finished;
    return log;
}

void SessionRecorder::baseLoaded(const QString &sessionId, std::optional<QuestionTimes> base)
{
    // Only the first load for the current session merges. The run is then cleared because its time
    // now lives in m_times.
    if (sessionId == m_sessionId && !m_baseLoaded) {
        m_times = merged(base, m_run);
        m_baseLoaded = true;
        m_run = Run{};
        save();
        return;
    }
    // A reply for an ended session merges its parked run and saves it once; a reply matching
    // neither case is ignored.
    const auto waiting = m_waiting.constFind(sessionId);
    if (waiting != m_waiting.cend()) {
        QuestionTimes log = merged(base, *waiting);
        log.updatedAt = m_clock->now().toUTC();
        m_waiting.erase(waiting);
        m_records->saveTimes(std::move(log));
    }
}

void SessionRecorder::follow(const LocalSession &session)
{
    QuestionTimes &log = m_baseLoaded ? m_times : m_run.delta;
    const int packVersion = m_notifier->state().packVersion();
    // Packs and per-subject counts are re-read only when the pack version or the subject order
    // changes.
    if (packVersion != m_packVersion || m_subjects != session.subjectOrder) {
        m_packVersion = packVersion;
        m_packs = session.packs;
        m_subjects = session.subjectOrder;
        for (const QString &subject : session.subjectOrder)
            if (const auto pack = session.packs.constFind(subject); pack != session.packs.cend())
                log.setQuestionCount(subject, int(pack->size()));
    }
    std::optional<Shown> now;
    if (const PackQuestion *q = session.currentQuestion())
        now = Shown{q->id, session.subject, session.clampedIndex() + 1};
    const int answered = int(session.answers.size());
    // Moved means a question appeared, disappeared or changed id. With no move and no new answer,
    // nothing is folded or saved.
    const bool moved = now.has_value() != m_shown.has_value() || (now && now->questionId != m_shown->questionId);
    if (!moved && answered == m_answered)
        return;
    // Folding before m_shown changes credits the elapsed time to the question that was on screen.
    fold();
    m_shown = now;
    m_answered = answered;
    save();
}

void SessionRecorder::fold()
{
    const microseconds now = m_clock->monotonic();
    // Only whole milliseconds are added, and m_foldedAt advances by exactly that much. With 2.7 ms
    // elapsed, 2 ms are logged and 0.7 ms carry over to the next fold.
    const milliseconds spent = duration_cast<milliseconds>(now - m_foldedAt);
    if (spent.count() <= 0)
        return;
    m_foldedAt += duration_cast<microseconds>(spent);
    if (m_shown && !m_sessionId.isEmpty()) {
        QuestionTimes &log = m_baseLoaded ? m_times : m_run.delta;
        log.add(m_shown->questionId, m_shown->subject, m_shown->number, spent.count());
    }
}

void SessionRecorder::save()
{
    // Nothing is written before the stored log has merged, so a partial delta never replaces the
    // stored log.
    if (m_sessionId.isEmpty() || !m_baseLoaded)
        return;
    m_times.updatedAt = m_clock->now().toUTC();
    m_records->saveTimes(m_times);
}

void SessionRecorder::end(bool finished)
{
    fold();
    m_checkpoint->stop();
    if (m_baseLoaded) {
        m_times.finished = finished;
        save();
    } else {
        m_run.delta.finished = finished;
        m_waiting.insert(m_sessionId, m_run);
    }
    if (finished) {
        // A finished session's subjects and packs are kept with its finish time.
        KeptSession kept;
        kept.sessionId = m_sessionId;
        kept.mode = m_baseLoaded ? m_times.mode : m_run.delta.mode;
        kept.subjects = m_subjects;
        kept.packs = m_packs;
        kept.finishedAt = m_clock->now().toUTC();
        m_records->keepSession(std::move(kept));
    }
    // With m_sessionId cleared, the next onStateChanged can begin a new session.
    m_sessionId.clear();
    m_run = Run{};
    m_times = QuestionTimes{};
    m_baseLoaded = false;
    m_shown.reset();
    m_packs.clear();
    m_subjects.clear();
}

} // namespace tuvek
