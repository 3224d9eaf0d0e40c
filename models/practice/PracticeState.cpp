/*
 * Builds new PracticeState values instead of changing one in place. adopted sets a session's
 * identity on a default state. copyWith copies the current state, overlays whichever fields a
 * PracticeStateChanges carries, and then applies its two clear flags.
 */
#include "models/practice/PracticeState.h"

namespace tuvek {

namespace {
// This overload is for fields that are optional themselves. An empty `given` leaves the field
// alone, so a change can set a value but can never reset one to none.
template<typename T>
void take(std::optional<T> &field, const std::optional<T> &given)
{
    if (given)
        field = given;
}
template<typename T>
void take(T &field, const std::optional<T> &given)
{
    if (given)
        field = *given;
}
} // namespace

PracticeState PracticeState::adopted(QString sessionId, std::optional<QString> demoKey, bool guest)
{
    PracticeState state;
    state.m_sessionId = std::move(sessionId);
    state.m_demoKey = std::move(demoKey);
    state.m_guest = guest;
    return state;
}

PracticeState PracticeState::copyWith(const PracticeStateChanges &c) const
{
    PracticeState s = *this;
    take(s.m_question, c.question);
    take(s.m_loading, c.loading);
    take(s.m_error, c.error);
    take(s.m_errorCode, c.errorCode);
    take(s.m_secondsRemaining, c.secondsRemaining);
    take(s.m_timerRunning, c.timerRunning);
    take(s.m_isComplete, c.isComplete);
    take(s.m_results, c.results);
    take(s.m_lastAnswerLetter, c.lastAnswerLetter);
    take(s.m_lastAnswerCorrect, c.lastAnswerCorrect);
    take(s.m_lastCorrectAnswer, c.lastCorrectAnswer);
    take(s.m_lastExplanation, c.lastExplanation);
    take(s.m_pendingSync, c.pendingSync);
    take(s.m_packVersion, c.packVersion);
    // The clears run after every take. They therefore win over an error or an answer feedback
    // value given in the same change.
    if (c.clearError) {
        s.m_error.reset();
        s.m_errorCode.reset();
    }
    if (c.clearAnswerFeedback) {
        s.m_lastAnswerLetter.reset();
        s.m_lastAnswerCorrect.reset();
        s.m_lastCorrectAnswer.reset();
        s.m_lastExplanation.reset();
    }
    return s;
}

} // namespace tuvek
