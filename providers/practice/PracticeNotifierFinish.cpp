// The practice controller: submitting, finishing, leaving and forgetting a session.
#include "providers/practice/PracticeNotifier.h"

#include "providers/practice/AnswerSync.h"
#include "providers/practice/PackLoader.h"
#include "providers/practice/SessionClock.h"
#include "providers/practice/SubjectNavigation.h"
#include "services/accounts/SignOutHooks.h"
#include "services/practice/PracticeService.h"

#include <QPointer>

namespace tuvek {

namespace {

const QString kNoConnection = QStringLiteral(
    "No connection. Your answers are saved on this computer. Try again when you are online.");

} // namespace

// ---- finishing --------------------------------------------------------------------------------

QCoro::Task<std::optional<SubmitCheck>> PracticeNotifier::submit()
{
    if (!m_session)
        co_return std::nullopt;
    // A subject answered to its last question counts as completed, in the check and in the position
    // the submission sends.
    if (SubjectNavigation::completeAnsweredSubjects(*m_session)) {
        _publish();
        m_sync->moved(m_session->position());
    }
    if (SubjectNavigation::allCompleted(*m_session)) {
        co_await _finish(m_session->isTimed() ? FinishKind::Submit : FinishKind::Done);
        co_return std::nullopt;
    }
    co_return SubjectNavigation::submitCheck(*m_session);
}

QCoro::Task<> PracticeNotifier::forceSubmit()
{
    co_await _finish(FinishKind::Force);
}

QCoro::Task<> PracticeNotifier::_finish(FinishKind kind)
{
    if (!m_session || m_finishing || m_state.isComplete())
        co_return;
    QPointer<PracticeNotifier> self(this);
    const quint64 serial = m_sessionSerial;
    const QString sessionId = m_session->sessionId;
    const std::optional<QString> demoKey = m_state.demoKey();
    m_finishing = true;
    m_clockTicker->finishStarted();
    m_sync->setFinishing(true);
    m_sync->cancelDebounce();
    _set(m_state.copyWith({.loading = true, .clearError = true, .clearAnswerFeedback = true}));

    try {
        const QList<OutboxRecord> records = co_await m_sync->recordsToSubmit();
        if (!self)
            co_return;
        if (!_isCurrent(serial))
            throw std::runtime_error("session replaced");
        const QJsonObject body = progressBody(sessionId, records, m_session->position());
        PracticeResponse reply;
        switch (kind) {
        case FinishKind::Submit:
            reply = co_await m_service->submit(body, demoKey);
            break;
        case FinishKind::Done:
            reply = co_await m_service->done(body, demoKey);
            break;
        case FinishKind::Force:
            reply = co_await m_service->forceSubmit(body, demoKey);
            break;
        }
        if (!self)
            co_return;
        if (reply.results) {
            // Decode before anything is deleted: a malformed reply leaves the session open.
            const PracticeResults results = PracticeResults::fromJson(*reply.results);
            co_await m_sync->clearSession(sessionId);
            if (!self)
                co_return;
            if (_isCurrent(serial)) {
                _forgetSession();
                _set(m_state.copyWith({.loading = false,
                                       .timerRunning = false,
                                       .isComplete = true,
                                       .results = results,
                                       .pendingSync = 0}));
            }
        } else if (_isCurrent(serial)) {
            _failWithError(reply.message.value_or(
                QStringLiteral("Could not submit. Check your connection and try again.")));
        }
    } catch (...) {
        if (self && _isCurrent(serial))
            _failWithError(kNoConnection);
    }
    if (self && m_sessionSerial == serial) {
        m_finishing = false;
        m_clockTicker->finishEnded();
        m_sync->setFinishing(false);
    }
}

QCoro::Task<int> PracticeNotifier::leave()
{
    QPointer<PracticeNotifier> self(this);
    const quint64 serial = m_sessionSerial;
    const int notSaved = co_await m_sync->secureUnsaved(leaveSyncLimit);
    if (!self)
        co_return 0;
    if (notSaved > 0 && _isCurrent(serial)) {
        m_sync->scheduleFlush(); // the session goes on: so do its syncs
        co_return notSaved;
    }
    reset();
    co_return 0;
}

void PracticeNotifier::leaveUnsaved()
{
    m_sync->keepUnsavedForLater();
    reset();
}

int PracticeNotifier::unsavedAnswers() const
{
    return m_session ? m_sync->unsaved() : 0;
}

QCoro::Task<> PracticeNotifier::signedOut()
{
    QPointer<PracticeNotifier> self(this);
    // Nothing more goes to the server: the sign-in is gone, and a later one belongs to someone else.
    m_clockTicker->stop();
    m_finishing = true;
    m_sync->cancelDebounce();
    m_sync->setFinishing(true);
    m_sync->retryUnsaved();
    co_await m_sync->waitSaved(leaveSyncLimit);
    if (!self)
        co_return;
    // Nothing can be sent without the sign-in: what the disk still refuses waits in memory for a
    // resume of the session in this run.
    m_sync->keepUnsavedForLater();
    reset();
}

void PracticeNotifier::watchSignOut()
{
    QPointer<PracticeNotifier> self(this);
    SignOutHooks::add(QStringLiteral("practice"), [self] {
        if (self)
            self->signedOut();
    });
}

void PracticeNotifier::_forgetSession()
{
    // The session goes first: what the pieces report while they stop no longer concerns it.
    m_clockTicker->stop();
    m_session.reset();
    m_finishing = false;
    m_sync->end();
    m_packs->begin(std::nullopt);
}

void PracticeNotifier::reset()
{
    _forgetSession();
    _set(PracticeState());
}

} // namespace tuvek
