// The practice controller's publication: the immutable state, and a notification for each
// screen-bound property that changed.
#include "providers/practice/PracticeNotifier.h"

#include "providers/practice/AnswerSync.h"

namespace tuvek {

// Compares the previous state with m_state and emits one signal per group of screen-bound
// properties that differ. Several properties share one signal: error with errorCode, sessionId
// with guest, and the four answer-feedback fields.
void PracticeNotifier::_notifyChanges(const PracticeState &before)
{
    const PracticeState &now = m_state;
    if (before.loading() != now.loading())
        Q_EMIT loadingChanged();
    if (before.error() != now.error() || before.errorCode() != now.errorCode())
        Q_EMIT errorChanged();
    if (before.sessionId() != now.sessionId() || before.guest() != now.guest())
        Q_EMIT sessionChanged();
    if (before.secondsRemaining() != now.secondsRemaining())
        Q_EMIT remainingSecondsChanged();
    if (before.timerRunning() != now.timerRunning())
        Q_EMIT timerRunningChanged();
    if (before.question() != now.question())
        Q_EMIT questionChanged();
    // The answered count is not part of PracticeState. It is read from the live session and cached
    // in m_answeredCount, so it updates only when some publication runs; with no session it drops
    // to 0.
    const int answered = m_session ? int(m_session->answers.size()) : 0;
    if (answered != m_answeredCount) {
        m_answeredCount = answered;
        Q_EMIT answeredCountChanged();
    }
    if (before.lastAnswerLetter() != now.lastAnswerLetter() || before.lastAnswerCorrect() != now.lastAnswerCorrect()
        || before.lastCorrectAnswer() != now.lastCorrectAnswer() || before.lastExplanation() != now.lastExplanation())
        Q_EMIT answerFeedbackChanged();
    if (before.pendingSync() != now.pendingSync())
        Q_EMIT pendingSyncChanged();
    if (before.packVersion() != now.packVersion())
        Q_EMIT packVersionChanged();
    if (before.isComplete() != now.isComplete())
        Q_EMIT isCompleteChanged();
}

// Unlike `_setQuietly`, this also emits `stateChanged` after the per-property signals.
void PracticeNotifier::_set(PracticeState state)
{
    _setQuietly(std::move(state));
    Q_EMIT stateChanged();
}

void PracticeNotifier::_setQuietly(PracticeState state)
{
    // `std::exchange` keeps the old state so each property can be compared against the new one.
    const PracticeState before = std::exchange(m_state, std::move(state));
    _notifyChanges(before);
}

// Untimed sessions publish 0 seconds and a stopped timer. A timed session's timer counts as
// running while more than 0 seconds remain, so at 0 it shows as stopped.
void PracticeNotifier::_publish(bool clearFeedback)
{
    const bool timed = m_session && m_session->isTimed();
    const int seconds = timed ? m_session->secondsRemaining() : 0;
    PracticeStateChanges changes;
    if (m_session)
        changes.question = m_session->buildQuestion();
    changes.secondsRemaining = seconds;
    changes.timerRunning = timed && seconds > 0;
    changes.clearAnswerFeedback = clearFeedback;
    _set(m_state.copyWith(changes));
}

void PracticeNotifier::_onTicked(int seconds)
{
    // Only the time properties change: no whole-state publication once a second.
    if (seconds != m_state.secondsRemaining())
        _setQuietly(m_state.copyWith({.secondsRemaining = seconds, .timerRunning = seconds > 0}));
}

// After a move, the previous answer's feedback is cleared and the new position goes to the sync,
// which reports it with the answers.
void PracticeNotifier::_afterNav()
{
    _publish(true);
    if (m_session)
        m_sync->moved(m_session->position());
}

void PracticeNotifier::_failStart(const PracticeResponse &reply, const QString &fallback)
{
    PracticeStateChanges changes{.loading = false, .error = reply.message.value_or(fallback)};
    changes.errorCode = reply.error;
    // A refusal without a code must not leave the code of an earlier refusal behind.
    _set(m_state.copyWith({.clearError = true}).copyWith(changes));
}

void PracticeNotifier::_failWithError(const QString &text)
{
    // Turns loading off along with setting the message, so a failed operation never leaves the
    // screen waiting.
    _set(m_state.copyWith({.loading = false, .error = text}));
}

QString PracticeNotifier::timeText() const
{
    // For example, 3725 seconds gives 1 hour, 2 minutes and 5 seconds, so "1:02:05". 125 seconds
    // has no hours and gives "02:05".
    const int total = m_state.secondsRemaining();
    const int hours = total / 3600;
    const int minutes = (total % 3600) / 60;
    const int seconds = total % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString PracticeNotifier::currentSubject() const
{
    return m_state.question() ? m_state.question()->subject : QString();
}

int PracticeNotifier::currentIndex() const
{
    // The question's number is 1-based and this index is 0-based; with no question it is 0.
    return m_state.question() ? m_state.question()->number - 1 : 0;
}

int PracticeNotifier::questionCount() const
{
    return m_state.question() ? m_state.question()->total : 0;
}

QString PracticeNotifier::selectedLetter() const
{
    return m_state.question() ? m_state.question()->selectedLetter.value_or(QString()) : QString();
}

SaveState PracticeNotifier::saveState() const
{
    // The save state comes straight from AnswerSync and is not held in PracticeState.
    return m_sync->saveState();
}

} // namespace tuvek
