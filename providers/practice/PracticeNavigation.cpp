// The practice controller's answering and moving operations.
#include "providers/practice/PracticeNotifier.h"

#include "providers/practice/AnswerSync.h"
#include "providers/practice/SubjectNavigation.h"
#include "services/practice/PracticeOutbox.h"

#include <QPointer>

namespace tuvek {

bool PracticeNotifier::_expiredNow() const
{
    return m_session && m_session->isTimed() && m_session->expired();
}

QCoro::Task<> PracticeNotifier::answer(QString letter)
{
    if (!m_session || m_state.isComplete() || !m_state.question())
        co_return;
    if (_expiredNow()) {
        co_await forceSubmit();
        co_return;
    }
    const PackQuestion *q = m_session->currentQuestion();
    if (!q)
        co_return;
    // Everything the write needs is taken before publishing: a listener may end the session while the
    // change is published, and the question and session go with it.
    // Answer times identify a record's version in the outbox and decide which answer the service keeps,
    // so per question they only go forward, even when two answers fall in the same millisecond or the
    // wall clock's local reading went back.
    const OutboxRecord record{m_session->sessionId, q->id, letter, m_session->answerTimes.next(q->id, m_clock->now())};
    m_session->answers.insert(q->id, LocalAnswer{letter});

    const bool judged = m_session->kind() == SessionMode::UntimedWithSolutions && q->correctAnswer.has_value();
    const bool correct = judged && letter == *q->correctAnswer;
    PracticeStateChanges feedback;
    feedback.question = m_session->buildQuestion();
    feedback.lastAnswerLetter = letter;
    if (judged) {
        feedback.lastAnswerCorrect = correct;
        feedback.lastCorrectAnswer = q->correctAnswer;
        if (!correct)
            feedback.lastExplanation = q->explanation;
    }
    feedback.clearError = true;
    // The write goes first: the answer is on its way to the disk before anyone hears of it.
    m_sync->record(record);
    // The feedback describes this answer only: nothing of an earlier answer may stay behind.
    _set(m_state.copyWith({.clearAnswerFeedback = true}).copyWith(feedback));
}

QCoro::Task<std::optional<RevealRecord>> PracticeNotifier::next()
{
    if (!m_session || m_state.isComplete())
        co_return std::nullopt;
    if (_expiredNow()) {
        co_await forceSubmit();
        co_return std::nullopt;
    }
    if (!m_session->currentQuestion())
        co_return std::nullopt;
    if (std::optional<RevealRecord> reveal = SubjectNavigation::revealOnSkip(*m_session))
        co_return reveal;

    const int i = m_session->clampedIndex();
    if (i + 1 < int(m_session->currentPack().size())) {
        m_session->index = i + 1;
    } else {
        const SubjectNavigation::SubjectExit exit = SubjectNavigation::leaveSubject(*m_session);
        if (exit.target) {
            QPointer<PracticeNotifier> self(this);
            const quint64 serial = m_sessionSerial;
            const bool loaded = co_await _ensurePack(*exit.target);
            if (!self || !_isCurrent(serial))
                co_return std::nullopt;
            if (!loaded) {
                SubjectNavigation::undoLeave(*m_session, exit);
                _publish();
                co_return std::nullopt;
            }
            m_session->subject = *exit.target;
            m_session->index = 0;
        }
    }
    _afterNav();
    co_return std::nullopt;
}

QCoro::Task<> PracticeNotifier::previous()
{
    if (!m_session || m_state.isComplete())
        co_return;
    if (_expiredNow()) {
        co_await forceSubmit();
        co_return;
    }
    // An index beyond the pack shows its last question; going back starts from there.
    const int shown = m_session->clampedIndex();
    if (shown > 0) {
        m_session->index = shown - 1;
        _afterNav();
    }
}

QCoro::Task<> PracticeNotifier::jump(JumpTarget target)
{
    if (!m_session || m_state.isComplete())
        co_return;
    if (_expiredNow()) {
        co_await forceSubmit();
        co_return;
    }
    if (target.subject) {
        const std::optional<QString> match = SubjectNavigation::matchSubject(*m_session, *target.subject);
        if (!match) {
            _set(m_state.copyWith(
                {.error = QStringLiteral("'%1' is not part of this practice.").arg(*target.subject)}));
            co_return;
        }
        QPointer<PracticeNotifier> self(this);
        const quint64 serial = m_sessionSerial;
        const bool loaded = co_await _ensurePack(*match);
        if (!self || !_isCurrent(serial) || !loaded)
            co_return;
        m_session->subject = *match;
        m_session->index = 0;
        _afterNav();
    } else if (target.question) {
        const int n = *target.question;
        const int length = int(m_session->currentPack().size());
        if (n < 1 || n > length) {
            _set(m_state.copyWith({.error = QStringLiteral("Invalid question number. There are %1 questions in %2.")
                                                .arg(QString::number(length), m_session->subject)}));
            co_return;
        }
        m_session->index = n - 1;
        _afterNav();
    }
}

} // namespace tuvek
