/*
 * Connects the practice page to PracticeSession: sync() copies the published state into grouped
 * fields and emits each group's signal only when its values differ, while the invokable actions
 * check the loading and leaving flags and either call the session or start a coroutine flow. Each
 * flow opens a QML dialog over the page, awaits its result, and after every await checks a
 * QPointer to itself and m_active before going on, since the backend may be gone or the page no
 * longer shown by then. Route changes and image precaching are deferred to the event loop.
 */
#include "features/practice/PracticeScreenBackend.h"

#include "features/practice/ImagePrecache.h"
#include "features/practice/widgets/PracticeLook.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "widgets/DialogFlow.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

namespace tuvek {

using namespace Qt::StringLiterals;

PracticeScreenBackend::PracticeScreenBackend(QObject *parent)
    : QObject(parent)
{
    // Starting from the current error means one already present when the page is made is not
    // announced as new.
    m_lastError = m_session.state().error();
    m_session.observe(this, [this] { sync(); });
    m_session.observeTimeWarnings(this, [this](int secondsLeft) {
        // Warnings reach the page only while it is the current screen and the question is timed.
        if (m_active && timed())
            Q_EMIT timeWarning(secondsLeft);
    });
    sync();
}

PracticeScreenBackend::~PracticeScreenBackend() = default;

QVariantList PracticeScreenBackend::options() const
{
    QVariantList out;
    if (m_question) {
        for (const PackOption &o : m_question->options)
            out.append(QVariantMap{{u"letter"_s, o.letter}, {u"text"_s, o.text}});
    }
    return out;
}

QStringList PracticeScreenBackend::optionLetters() const
{
    QStringList out;
    if (m_question) {
        for (const PackOption &o : m_question->options)
            out.append(o.letter);
    }
    return out;
}

bool PracticeScreenBackend::nextEnabled() const
{
    // Next stays enabled at a subject's last question while fewer subjects are complete than
    // exist, e.g. 2 of 4, so the candidate can move on to another subject.
    return m_question && (m_question->hasNext || m_question->completedSubjects.size() < m_question->subjects.size());
}

QString PracticeScreenBackend::shownAnswer() const
{
    // The answer just given takes precedence over the saved selection.
    if (m_lastAnswerLetter)
        return *m_lastAnswerLetter;
    return m_question ? m_question->selectedLetter.value_or(QString()) : QString();
}

QVariantList PracticeScreenBackend::optionStates() const
{
    QVariantList out;
    if (!m_question)
        return out;
    const std::optional<QString> shown = m_lastAnswerLetter ? m_lastAnswerLetter : m_question->selectedLetter;
    for (const PackOption &o : m_question->options) {
        OptionState::Value s = OptionState::Idle;
        // Once the correct answer is known, judgement replaces plain selection: with options A to
        // D, B shown and C correct, the states are Idle, Wrong, Correct, Idle.
        if (m_lastCorrectAnswer) {
            if (o.letter == *m_lastCorrectAnswer)
                s = OptionState::Correct;
            else if (shown && o.letter == *shown)
                s = OptionState::Wrong;
        } else if (shown && o.letter == *shown) {
            s = OptionState::Selected;
        }
        out.append(int(s));
    }
    return out;
}

void PracticeScreenBackend::sync()
{
    const PracticeState &st = m_session.state();

    // Optionals compare by value, so a republished but equal question emits no questionChanged.
    const bool questionMoved = st.question() != m_question;
    if (questionMoved)
        m_question = st.question();
    // A moved question counts as a moved answer, so the answered list is rebuilt whenever the
    // question changes too.
    const bool answerMoved = questionMoved || st.lastAnswerLetter() != m_lastAnswerLetter
        || st.lastAnswerCorrect() != m_lastAnswerCorrect || st.lastCorrectAnswer() != m_lastCorrectAnswer
        || st.lastExplanation() != m_lastExplanation;
    if (answerMoved) {
        m_lastAnswerLetter = st.lastAnswerLetter();
        m_lastAnswerCorrect = st.lastAnswerCorrect();
        m_lastCorrectAnswer = st.lastCorrectAnswer();
        m_lastExplanation = st.lastExplanation();
        QVariantList answered;
        for (bool a : m_session.answeredInSubject())
            answered.append(a ? 1 : 0);
        m_answered = answered;
    }
    // Signals go out only after every field is assigned, so a handler reading any property sees
    // the new state.
    if (questionMoved)
        Q_EMIT questionChanged();
    if (answerMoved)
        Q_EMIT answerChanged();
    // A zero duration is ignored, so the timer bar keeps its last length when no session is
    // present.
    if (m_session.durationSeconds() != m_durationSeconds && m_session.durationSeconds() > 0) {
        m_durationSeconds = m_session.durationSeconds();
        Q_EMIT durationSecondsChanged();
    }
    if (st.secondsRemaining() != m_secondsRemaining) {
        m_secondsRemaining = st.secondsRemaining();
        Q_EMIT secondsRemainingChanged();
    }
    if (st.loading() != m_loading) {
        m_loading = st.loading();
        Q_EMIT loadingChanged();
    }
    if (st.guest() != m_guest) {
        m_guest = st.guest();
        Q_EMIT guestChanged();
    }
    m_saveStatus.update(m_session.saveState(), st.pendingSync());

    // A new error is shown once; the same error twice in a row is not repeated.
    if (st.error() != m_lastError) {
        m_lastError = st.error();
        if (m_active && m_lastError && !m_lastError->isEmpty())
            AppNotices::instance().showFailure(*m_lastError);
    }

    // m_complete latches, so completion is handled once; the route change waits for the event loop
    // and then for the page still being active.
    if (st.isComplete() && st.results() && !m_complete) {
        m_complete = true;
        Q_EMIT completeChanged();
        QTimer::singleShot(0, this, [this] {
            if (m_active)
                appRouter().go(u"/practice/results"_s);
        });
    }
    // Deferred like the route change; precacheNewImages itself takes the URLs.
    if (m_session.hasNewImages())
        QTimer::singleShot(0, this, [this] { precacheNewImages(); });
}

QQuickItem *PracticeScreenBackend::screen() const
{
    // Declared in the page, the backend hangs below the page's content item, which belongs to no QML
    // engine: the page is the first item above it that does.
    QQuickItem *item = qobject_cast<QQuickItem *>(parent());
    while (item && !qmlEngine(item))
        item = item->parentItem();
    return item;
}

QObject *PracticeScreenBackend::openScreenDialog(const QString &file, const QVariantMap &properties)
{
    return openDialog(screen(), QUrl(u"qrc:/Tuvek/features/practice/widgets/"_s + file), properties);
}

void PracticeScreenBackend::answer(const QString &letter)
{
    // Letters outside the current options are dropped, and no second answer is taken while
    // feedback is shown.
    if (m_loading || m_leaving || feedbackShown() || !optionLetters().contains(letter))
        return;
    m_session.answer(letter);
}

void PracticeScreenBackend::advance()
{
    if (!m_loading && !m_leaving)
        _advance();
}

QCoro::Task<> PracticeScreenBackend::_advance()
{
    QPointer<PracticeScreenBackend> self(this);
    // When next() returns a reveal, the sheet is shown and next() is called once more after it
    // closes; without a reveal the first call is all.
    const std::optional<RevealInfo> reveal = co_await m_session.next();
    // self guards against the backend being destroyed during the await, m_active against a page no
    // longer shown.
    if (!self || !m_active || !reveal)
        co_return;
    QObject *sheet = openScreenDialog(u"RevealSheet.qml"_s,
                                      {{u"questionNumber"_s, reveal->questionNumber},
                                       {u"totalQuestions"_s, reveal->totalQuestions},
                                       {u"correctAnswer"_s, reveal->correctAnswer},
                                       {u"explanation"_s, reveal->explanation}});
    if (sheet)
        co_await dialogResult(sheet);
    if (!self || !m_active)
        co_return;
    co_await m_session.next();
}

void PracticeScreenBackend::previous()
{
    if (!m_loading && !m_leaving && hasPrevious())
        m_session.previous();
}

void PracticeScreenBackend::jumpToQuestion(int number)
{
    if (!m_loading && !m_leaving && number != this->number())
        m_session.jumpToQuestion(number);
}

void PracticeScreenBackend::openJumpSheet()
{
    if (!m_loading && !m_leaving && m_question)
        _showJumpSheet();
}

QCoro::Task<> PracticeScreenBackend::_showJumpSheet()
{
    QPointer<PracticeScreenBackend> self(this);
    QObject *sheet = openScreenDialog(u"JumpSheet.qml"_s,
                                      {{u"subject"_s, subject()}, {u"total"_s, total()},
                                       {u"subjects"_s, subjects()}, {u"completedSubjects"_s, completedSubjects()}});
    if (!sheet)
        co_return;
    const QVariantMap choice = (co_await dialogResult(sheet)).toMap();
    // An empty choice does nothing; when both keys are present, the subject is used.
    if (!self || !m_active || choice.isEmpty())
        co_return;
    if (choice.contains(u"subject"_s))
        co_await m_session.jumpToSubject(choice.value(u"subject"_s).toString());
    else if (choice.contains(u"question"_s))
        co_await m_session.jumpToQuestion(choice.value(u"question"_s).toInt());
}

void PracticeScreenBackend::openSubmitDialog()
{
    // Only one submit dialog at a time; m_submitDialog is cleared once its result arrives.
    if (!m_loading && !m_leaving && !m_submitDialog)
        _showJambSubmitModal();
}

QCoro::Task<> PracticeScreenBackend::_showJambSubmitModal()
{
    QPointer<PracticeScreenBackend> self(this);
    QObject *dialog = openScreenDialog(u"ExamSubmitDialog.qml"_s);
    if (!dialog)
        co_return;
    // Held so closeSubmitDialog can reach the dialog from the page's keys.
    m_submitDialog = dialog;
    Q_EMIT submitDialogOpenChanged();
    const QVariant result = co_await dialogResult(dialog);
    if (!self)
        co_return;
    m_submitDialog = nullptr;
    Q_EMIT submitDialogOpenChanged();
    // Only Y submits; any other result, such as R, just closes.
    if (result.toString() == u"Y"_s)
        co_await _submit();
}

void PracticeScreenBackend::closeSubmitDialog(const QString &result)
{
    if (!m_submitDialog)
        return;
    // The answer is set before close is invoked, so it is already in place when the dialog closes.
    m_submitDialog->setProperty("answer", result);
    QMetaObject::invokeMethod(m_submitDialog, "close");
}

QCoro::Task<> PracticeScreenBackend::_submit()
{
    QPointer<PracticeScreenBackend> self(this);
    // A check comes back when the session is not finished; only an explicit true from the second
    // dialog forces the submit.
    const std::optional<SubmitCheck> check = co_await m_session.submit();
    if (!self || !m_active || !check)
        co_return;
    QObject *dialog = openScreenDialog(u"SubmitAnywayDialog.qml"_s,
                                       {{u"completed"_s, check->completed}, {u"total"_s, check->total},
                                        {u"remaining"_s, check->remaining}});
    if (!dialog)
        co_return;
    const QVariant answer = co_await dialogResult(dialog);
    if (!self || !m_active || answer.toBool() != true)
        co_return;
    co_await m_session.forceSubmit();
}

void PracticeScreenBackend::confirmExit()
{
    // m_leaveAsked keeps a second leave dialog from opening over the first.
    if (!m_leaveAsked && !m_leaving)
        _confirmExit();
}

void PracticeScreenBackend::backAction()
{
    if (!m_loading)
        confirmExit();
}

QCoro::Task<> PracticeScreenBackend::_confirmExit()
{
    QPointer<PracticeScreenBackend> self(this);
    // Read before the awaits, so the final route follows the guest state at the time leaving was
    // asked.
    const bool wasGuest = m_guest;
    QObject *dialog = openScreenDialog(u"LeaveDialog.qml"_s, {{u"timed"_s, timed()},
                                                               {u"unsaved"_s, m_session.unsavedAnswers()}});
    if (!dialog)
        co_return;
    // Set only once the dialog exists, and cleared whenever the backend outlives the wait, active
    // or not, so the question can be asked again.
    m_leaveAsked = true;
    const QVariant answer = co_await dialogResult(dialog);
    if (!self)
        co_return;
    m_leaveAsked = false;
    if (!m_active || answer.toBool() != true)
        co_return;
    // Until the page goes, it shows that it is leaving and takes nothing.
    m_leaving = true;
    Q_EMIT leavingChanged();
    const int notSaved = co_await m_session.leave();
    if (!self || !m_active)
        co_return;
    // notSaved counts answers neither saved nor sent; with 3, the candidate is warned about 3 and
    // may stay.
    if (notSaved > 0) {
        // Never "saved" when it is not: the candidate learns how many answers would be lost, and may stay.
        QObject *warning = openScreenDialog(u"UnsavedLeaveDialog.qml"_s, {{u"count"_s, notSaved}});
        // A warning that cannot open counts as staying.
        const QVariant leaveAnyway = warning ? co_await dialogResult(warning) : QVariant(false);
        if (!self)
            co_return;
        if (!m_active || leaveAnyway.toBool() != true) {
            // Staying: the page takes answers again.
            m_leaving = false;
            Q_EMIT leavingChanged();
            co_return;
        }
        // Only after the candidate accepts the loss does the session let go, with those answers
        // kept in memory.
        m_session.leaveUnsaved();
    }
    appRouter().go(wasGuest ? u"/welcome"_s : u"/home"_s);
}

void PracticeScreenBackend::precacheNewImages()
{
    QQuickItem *page = screen();
    QQmlEngine *engine = page ? qmlEngine(page) : nullptr;
    if (!engine)
        return;  // taken on the next change, once the page stands
    const QStringList urls = m_session.takeNewImageUrls();
    if (urls.isEmpty())
        return;
    // Created on first use with the engine's network access manager and parented to the backend.
    if (!m_precache)
        m_precache = new ImagePrecache(engine->networkAccessManager(), this);
    m_precache->add(urls);
}

} // namespace tuvek
