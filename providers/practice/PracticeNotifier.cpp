#include "providers/practice/PracticeNotifier.h"

#include "core/Preferences.h"
#include "providers/ErrorText.h"
#include "providers/practice/AnswerSync.h"
#include "providers/practice/PackLoader.h"
#include "providers/practice/SessionClock.h"
#include "providers/practice/SessionFacts.h"
#include "providers/practice/SessionRecorder.h"
#include "providers/practice/SubjectNavigation.h"
#include "services/accounts/SignOutHooks.h"
#include "services/practice/DemoStorage.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeService.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace tuvek {

namespace {

const QString kNoConnection = QStringLiteral(
    "No connection. Your answers are saved on this computer. Try again when you are online.");

// The text form of the exception in flight.
QString currentErrorText()
{
    return errorTextOf(std::current_exception(), QStringLiteral("Something went wrong. Please try again."));
}

PracticeNotifier *s_instance = nullptr;

} // namespace

AppLifecycleState lifecycleFromApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::Hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::Paused;
    }
    return AppLifecycleState::Inactive;
}

PracticeNotifier::PracticeNotifier(QObject *parent)
    : PracticeNotifier(Dependencies{}, parent)
{
}

PracticeNotifier::PracticeNotifier(std::unique_ptr<PracticeService> service, PracticeOutbox *outbox,
                                   Clock *clock, QObject *parent)
    : PracticeNotifier(Dependencies{std::move(service), outbox, clock, nullptr}, parent)
{
}

PracticeNotifier::PracticeNotifier(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_service(dependencies.service ? std::move(dependencies.service) : std::make_unique<PracticeService>())
    , m_outbox(dependencies.outbox ? dependencies.outbox : PracticeOutbox::instance())
    , m_clock(dependencies.clock ? dependencies.clock : Clock::system())
    , m_preferences(dependencies.preferences)
    , m_clockTicker(new SessionClock(m_clock, this, dependencies.preferences))
    , m_packs(new PackLoader(m_service.get(), this))
    , m_sync(new AnswerSync(m_service.get(), m_outbox, m_clock, this))
{
    connect(m_clockTicker, &SessionClock::ticked, this, &PracticeNotifier::_onTicked);
    connect(m_clockTicker, &SessionClock::finishDue, this, [this] { _finish(FinishKind::Force); });
    connect(m_clockTicker, &SessionClock::syncDue, this, [this] { m_sync->flush(); });
    connect(m_clockTicker, &SessionClock::timeWarning, this, &PracticeNotifier::timeWarning);
    connect(m_packs, &PackLoader::prefetched, this,
            [this](quint64 generation, const QString &subject, const QList<PackQuestion> &questions) {
                if (!m_session || !m_packs->isCurrent(generation) || m_session->packs.contains(subject))
                    return;
                _storePack(subject, questions);
                _set(m_state.copyWith({.packVersion = m_state.packVersion() + 1}));
            });
    connect(m_sync, &AnswerSync::pendingChanged, this, [this](int pending) {
        if (m_session && pending != m_state.pendingSync())
            _set(m_state.copyWith({.pendingSync = pending}));
    });
    connect(m_sync, &AnswerSync::saveStateChanged, this, &PracticeNotifier::saveStateChanged);
    connect(m_sync, &AnswerSync::idle, this, &PracticeNotifier::flushIdle);
    connect(m_sync, &AnswerSync::serverClosedSession, this, [this] {
        // The server has closed the session: finish it here too.
        if (m_session)
            _finish(FinishKind::Force);
    });
}

PracticeNotifier::~PracticeNotifier()
{
    // Disposal: no more lifecycle reactions, timers or publications.
    if (s_instance == this)
        s_instance = nullptr;
    disconnect();
    m_clockTicker->stop();
    m_session.reset();
    m_sync->end();
}

PracticeNotifier *PracticeNotifier::instance()
{
    if (!s_instance) {
        s_instance = new PracticeNotifier();
        s_instance->watchSignOut();
        SessionRecorder::attach(s_instance);
    }
    return s_instance;
}

PracticeNotifier *PracticeNotifier::createdInstance()
{
    return s_instance;
}

// ---- the guest key ----------------------------------------------------------------------------

std::optional<QString> PracticeNotifier::_storedGuestKey() const
{
    if (m_guestKeyInMemory)
        return m_guestKeyInMemory;
    return DemoStorage::key(m_preferences);
}

void PracticeNotifier::_storeGuestKey(const QString &key, const QString &mode)
{
    DemoStorage::save(key, mode, m_preferences);
    m_guestKeyInMemory.reset();
}

// ---- starting and adopting --------------------------------------------------------------------

QCoro::Task<bool> PracticeNotifier::startPractice(QString mode, std::optional<qint64> practiceSetId,
                                                  QString questionType, QString subject,
                                                  std::optional<int> year)
{
    QPointer<PracticeNotifier> self(this);
    _set(m_state.copyWith({.loading = true, .clearError = true}));
    try {
        PracticeResponse reply =
            co_await m_service->start(mode, practiceSetId, questionType, subject, year);
        if (!self)
            co_return false;
        if (reply.success && reply.question)
            co_return co_await _adopt(std::move(reply), false, std::nullopt);
        _failStart(reply, QStringLiteral("Could not start practice."));
    } catch (...) {
        if (self)
            _failWithError(currentErrorText());
    }
    co_return false;
}

QCoro::Task<bool> PracticeNotifier::startDemo(QString mode)
{
    QPointer<PracticeNotifier> self(this);
    _set(m_state.copyWith({.loading = true, .clearError = true}));
    try {
        const std::optional<QString> stored = _storedGuestKey();
        PracticeResponse reply = co_await m_service->startDemo(mode, stored);
        if (!self)
            co_return false;
        if (reply.success && reply.question) {
            const QString key = reply.sessionKey.value_or(stored.value_or(QString()));
            std::optional<QString> storageFailure;
            if (!key.isEmpty()) {
                try {
                    _storeGuestKey(key, mode);
                } catch (...) {
                    // The server has started the demo: keep its key for this run so that it can be
                    // played and resumed, and say that it will not outlive the app.
                    m_guestKeyInMemory = key;
                    storageFailure = currentErrorText();
                    qWarning().noquote() << "[Practice] Could not store the guest key:" << *storageFailure;
                }
            }
            const bool adopted = co_await _adopt(std::move(reply), true, key);
            if (self && adopted && storageFailure)
                _set(m_state.copyWith({.error = QStringLiteral("This demo could not be saved on this device (%1). "
                                                               "It will be lost when the app closes.")
                                                    .arg(*storageFailure)}));
            co_return adopted;
        }
        _failStart(reply, QStringLiteral("Could not start demo."));
    } catch (...) {
        if (self)
            _failWithError(currentErrorText());
    }
    co_return false;
}

QCoro::Task<bool> PracticeNotifier::resumeSession(bool guest)
{
    QPointer<PracticeNotifier> self(this);
    _forgetSession();
    _set(PracticeState().copyWith({.loading = true}));
    try {
        std::optional<QString> key;
        if (guest) {
            key = _storedGuestKey();
            if (!key || key->isEmpty()) {
                _failWithError(QStringLiteral("No saved demo session to resume."));
                co_return false;
            }
        }
        const QJsonObject raw = co_await m_service->currentRaw(key);
        if (!self)
            co_return false;
        std::optional<PracticeResponse> reply = SessionFacts::resumable(raw);
        if (!reply) {
            _failWithError(QStringLiteral("There is no active practice to resume."));
            co_return false;
        }
        const bool adopted = co_await _adopt(std::move(*reply), guest, key);
        if (!self)
            co_return false;
        if (adopted && m_session && m_session->expired())
            co_await forceSubmit();
        co_return adopted;
    } catch (...) {
        if (self)
            _failWithError(currentErrorText());
    }
    co_return false;
}

QCoro::Task<bool> PracticeNotifier::_adopt(PracticeResponse reply, bool guest, std::optional<QString> demoKey)
{
    QPointer<PracticeNotifier> self(this);
    m_images.clear();
    const QString currentSubject = SessionFacts::currentSubject(reply);
    std::optional<QJsonObject> pack = reply.pack;
    if (!pack) {
        const PracticeResponse packReply = co_await m_service->pack(currentSubject, demoKey);
        if (!self)
            co_return false;
        pack = packReply.pack;
    }
    if (!pack) {
        _failWithError(QStringLiteral("Could not load the questions. Please try again."));
        co_return false;
    }

    auto session = std::make_unique<LocalSession>(m_clock, SessionFacts::of(reply));
    const QString sessionId = session->sessionId;
    QList<PackQuestion> first = decodePackQuestions(*pack);
    m_images.queuePack(first);
    session->packs.insert(packSubject(*pack, currentSubject), std::move(first));
    for (const ServerAnswer &a : decodeServerAnswers(reply.local.value_or(QJsonObject()))) {
        session->answers.insert(a.questionId, LocalAnswer{a.letter});
        if (a.at)
            session->answerTimes.observe(a.questionId, *a.at);
    }

    // Unsent answers on this machine are newer than the server's copy: lay them over it.
    QList<OutboxRecord> unsent;
    try {
        unsent = co_await m_outbox->forSession(sessionId);
    } catch (...) {
        qWarning().noquote() << "[Practice] Could not read the outbox:" << currentErrorText();
    }
    if (!self)
        co_return false;
    for (const OutboxRecord &r : std::as_const(unsent)) {
        session->answers.insert(r.questionId, LocalAnswer{r.answer});
        session->answerTimes.observe(r.questionId, r.clientAnsweredAt);
    }
    // Answers this run could not save when the session was let go are newer still.
    for (const OutboxRecord &r : m_sync->keptFor(sessionId)) {
        session->answers.insert(r.questionId, LocalAnswer{r.answer});
        session->answerTimes.observe(r.questionId, r.clientAnsweredAt);
    }

    // The candidate's own place, kept beside the outbox, is newer than the service's when the service
    // still holds a position this machine reported (nobody else has moved the session since): a crash
    // before the last moves reached the service does not send the candidate back.
    const PracticePosition serverPosition = session->position();
    std::optional<SavedPosition> saved;
    try {
        saved = co_await m_outbox->positionFor(sessionId);
    } catch (...) {
        qWarning().noquote() << "[Practice] Could not read the kept position:" << currentErrorText();
    }
    if (!self)
        co_return false;
    if (saved && saved->position != serverPosition && saved->reported.contains(serverPosition)
        && session->subjectOrder.contains(saved->position.subject)) {
        const PracticePosition &own = saved->position;
        if (!session->packs.contains(own.subject)) {
            std::optional<PracticeResponse> packReply;
            try {
                packReply = co_await m_service->pack(own.subject, demoKey);
            } catch (...) {
                // Without its pack the candidate resumes at the service's position.
            }
            if (!self)
                co_return false;
            if (packReply && packReply->success && packReply->pack) {
                QList<PackQuestion> questions = decodePackQuestions(*packReply->pack);
                m_images.queuePack(questions);
                session->packs.insert(own.subject, std::move(questions));
            }
        }
        if (!session->packs.value(own.subject).isEmpty()) {
            session->subject = own.subject;
            session->index = own.questionIndex;
            session->subjectsCompleted.clear();
            for (const QString &s : own.subjectsCompleted) {
                if (session->subjectOrder.contains(s) && !session->subjectsCompleted.contains(s))
                    session->subjectsCompleted.append(s);
            }
        }
    }

    _forgetSession();
    m_session = std::move(session);
    ++m_sessionSerial;
    m_finishing = false;

    _set(PracticeState::adopted(sessionId, demoKey, guest));
    _publish(true);
    m_clockTicker->start(m_session.get());
    m_sync->begin(sessionId, demoKey, m_session->position(), serverPosition);
    m_sync->pruneStale(m_clock->now());
    m_packs->begin(demoKey);
    QStringList missing;
    for (const QString &subject : std::as_const(m_session->subjectOrder)) {
        if (!m_session->packs.contains(subject))
            missing.append(subject);
    }
    m_packs->prefetch(missing);
    m_sync->flush();
    co_return true;
}

void PracticeNotifier::_storePack(const QString &subject, QList<PackQuestion> questions)
{
    m_images.queuePack(questions);
    m_session->packs.insert(subject, std::move(questions));
}

QCoro::Task<bool> PracticeNotifier::_ensurePack(QString subject)
{
    if (!m_session)
        co_return false;
    if (!m_session->packs.value(subject).isEmpty())
        co_return true;
    QPointer<PracticeNotifier> self(this);
    const quint64 serial = m_sessionSerial;
    _set(m_state.copyWith({.loading = true, .clearError = true}));
    PackLoader::Result loaded = co_await m_packs->load(subject);
    if (!self)
        co_return false;
    if (loaded.questions && _isCurrent(serial)) {
        const bool any = !loaded.questions->isEmpty();
        _storePack(subject, std::move(*loaded.questions));
        _set(m_state.copyWith({.loading = false, .packVersion = m_state.packVersion() + 1}));
        co_return any;
    }
    _failWithError(loaded.error);
    co_return false;
}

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

QStringList PracticeNotifier::takeNewImageUrls()
{
    return m_images.takeNewImageUrls();
}

bool PracticeNotifier::hasNewImages() const
{
    return m_images.hasNewImages();
}

void PracticeNotifier::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (!m_session || m_state.isComplete())
        return;
    if (state == AppLifecycleState::Resumed)
        _publish();
    else
        m_sync->cancelDebounce();
    m_sync->flush();
}

void PracticeNotifier::onApplicationStateChanged(Qt::ApplicationState state)
{
    didChangeAppLifecycleState(lifecycleFromApplicationState(state));
}

} // namespace tuvek
