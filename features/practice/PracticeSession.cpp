/*
 * Wraps one PracticeNotifier, by default the app-wide instance, behind the calls the practice
 * screens use: state reads and signal hookups go straight to the controller, its coroutines are
 * awaited and their results passed back, sometimes reshaped into screen-side types, and a few
 * session facts are read from the controller's LocalSession, with empty answers when there is
 * none. Copies share the same controller, since only the pointer is held.
 */
#include "features/practice/PracticeSession.h"

#include "providers/practice/PracticeNotifier.h"
#include "widgets/ResumeSessionFlow.h"

namespace tuvek {

using namespace Qt::StringLiterals;

PracticeSession::PracticeSession(PracticeNotifier *controller)
    : m_controller(controller ? controller : PracticeNotifier::instance())
{
}

const PracticeState &PracticeSession::state() const
{
    return m_controller->state();
}

void PracticeSession::observe(QObject *context, std::function<void()> onChange) const
{
    // onChange is copied into the first two connections and only moved into the last, so every
    // connection gets a callable.
    QObject::connect(m_controller, &PracticeNotifier::stateChanged, context, onChange);
    // The countdown's tick changes the time alone, without a whole-state publication.
    QObject::connect(m_controller, &PracticeNotifier::remainingSecondsChanged, context, onChange);
    QObject::connect(m_controller, &PracticeNotifier::saveStateChanged, context, std::move(onChange));
}

void PracticeSession::observeTimeWarnings(QObject *context, std::function<void(int)> onWarning) const
{
    QObject::connect(m_controller, &PracticeNotifier::timeWarning, context, std::move(onWarning));
}

void PracticeSession::observePace(QObject *context, std::function<void()> onChange) const
{
    QObject::connect(m_controller, &PracticeNotifier::remainingSecondsChanged, context, onChange);
    QObject::connect(m_controller, &PracticeNotifier::answeredCountChanged, context, onChange);
    QObject::connect(m_controller, &PracticeNotifier::packVersionChanged, context, onChange);
    // Pack version and session changes are watched too, since paceFacts depends on the packs and
    // on the session.
    QObject::connect(m_controller, &PracticeNotifier::sessionChanged, context, std::move(onChange));
}

std::optional<PaceFacts> PracticeSession::paceFacts() const
{
    const LocalSession *s = m_controller->session();
    if (!s || !s->isTimed() || m_controller->state().isComplete())
        return std::nullopt;
    PaceFacts facts;
    for (const QString &subject : s->subjectOrder) {
        const auto pack = s->packs.constFind(subject);
        // One subject without its pack leaves the total unknown, so no facts are given at all.
        if (pack == s->packs.cend())
            return std::nullopt;
        facts.total += int(pack->size());
    }
    // E.g. 120 minutes and subjects of 40 and 60 questions with 6900 seconds left: duration 7200,
    // used 300, total 100.
    facts.durationSeconds = qint64(s->examDurationMinutes) * 60;
    facts.usedSeconds = facts.durationSeconds - m_controller->state().secondsRemaining();
    // answers spans every subject, matching a total taken over every subject.
    facts.answered = int(s->answers.size());
    return facts;
}

SaveState PracticeSession::saveState() const
{
    return m_controller->saveState();
}

QCoro::Task<bool> PracticeSession::startPractice(QString mode, std::optional<qint64> practiceSetId,
                                                 QString source, QString subject, std::optional<int> year)
{
    co_return co_await m_controller->startPractice(mode, practiceSetId, source, subject, year);
}

QCoro::Task<bool> PracticeSession::resume(bool guest)
{
    co_return co_await m_controller->resumeSession(guest);
}

QCoro::Task<bool> PracticeSession::offerResume(QQuickItem *screen, std::function<bool()> shown) const
{
    // The lambdas capture a copy of this session rather than this, and each call reads the
    // controller at that time; errorText gives the current error or an empty string.
    PracticeSession session = *this;
    // false: only the signed-in session is resumed here.
    std::function<QCoro::Task<bool>()> resume = [session]() mutable { return session.resume(false); };
    std::function<QString()> errorText = [session] { return session.state().error().value_or(QString()); };
    QCoro::Task<bool> asking =
        tuvek::offerResume(screen, ResumeOffer{std::move(shown), std::move(resume), std::move(errorText)});
    co_return co_await asking;
}

QCoro::Task<> PracticeSession::answer(QString letter)
{
    co_await m_controller->answer(letter);
}

QCoro::Task<std::optional<RevealInfo>> PracticeSession::next()
{
    const std::optional<RevealRecord> r = co_await m_controller->next();
    // No record means no reveal; otherwise its four fields are copied.
    if (!r)
        co_return std::nullopt;
    co_return RevealInfo{r->questionNumber, r->totalQuestions, r->correctAnswer, r->explanation};
}

QCoro::Task<> PracticeSession::previous()
{
    co_await m_controller->previous();
}

// The target and the task are named: g++ 12 may destroy a braced temporary inside a co_await
// expression twice.
QCoro::Task<> PracticeSession::jumpToQuestion(int number)
{
    const JumpTarget target{number, std::nullopt};
    QCoro::Task<> jumping = m_controller->jump(target);
    co_await jumping;
}

QCoro::Task<> PracticeSession::jumpToSubject(QString subject)
{
    // Only the subject is set, with the question number left empty.
    const JumpTarget target{std::nullopt, subject};
    QCoro::Task<> jumping = m_controller->jump(target);
    co_await jumping;
}

QCoro::Task<std::optional<SubmitCheck>> PracticeSession::submit()
{
    co_return co_await m_controller->submit();
}

QCoro::Task<> PracticeSession::forceSubmit()
{
    co_await m_controller->forceSubmit();
}

QCoro::Task<int> PracticeSession::leave()
{
    co_return co_await m_controller->leave();
}

void PracticeSession::leaveUnsaved()
{
    m_controller->leaveUnsaved();
}

int PracticeSession::unsavedAnswers() const
{
    return m_controller->unsavedAnswers();
}

bool PracticeSession::hasNewImages() const
{
    return m_controller->hasNewImages();
}

QStringList PracticeSession::takeNewImageUrls()
{
    return m_controller->takeNewImageUrls();
}

QString PracticeSession::sessionId() const
{
    const LocalSession *s = m_controller->session();
    return s ? s->sessionId : QString();
}

int PracticeSession::durationSeconds() const
{
    const LocalSession *s = m_controller->session();
    // Minutes times 60, e.g. 90 gives 5400.
    return s ? s->examDurationMinutes * 60 : 0;
}

std::optional<qint64> PracticeSession::currentQuestionId() const
{
    const LocalSession *s = m_controller->session();
    // No session and no current question both give none.
    const PackQuestion *q = s ? s->currentQuestion() : nullptr;
    if (!q)
        return std::nullopt;
    return q->id;
}

QList<bool> PracticeSession::answeredInSubject() const
{
    QList<bool> out;
    const LocalSession *s = m_controller->session();
    if (!s)
        return out;
    const QList<PackQuestion> &pack = s->currentPack();
    out.reserve(pack.size());
    // An answer counts when its question id is in the session's answers, so for a pack of three
    // with the second answered the list is false, true, false.
    for (const PackQuestion &q : pack)
        out.append(s->answers.contains(q.id));
    return out;
}

} // namespace tuvek
