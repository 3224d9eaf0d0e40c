// The practice controller: its collaborators, the guest key, the pictures to fetch and the application's
// lifecycle. Starting and resuming are in PracticeNotifierStart.cpp, finishing and leaving in
// PracticeNotifierFinish.cpp, moves and answers in PracticeNavigation.cpp, the publication in
// PracticeNotifierPublish.cpp.
#include "providers/practice/PracticeNotifier.h"

#include "providers/practice/AnswerSync.h"
#include "providers/practice/PackLoader.h"
#include "providers/practice/SessionClock.h"
#include "providers/practice/SessionRecorder.h"
#include "services/practice/DemoStorage.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeService.h"

namespace tuvek {

namespace {

// Holds the app-wide controller. `instance()` sets it and the destructor of that same object
// clears it, so `createdInstance()` returns nullptr once that controller is destroyed.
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
    // Reached only for a value outside the four handled enumerators. Inactive makes
    // `didChangeAppLifecycleState` cancel the debounce and flush rather than republish; Detached
    // is never produced here.
    return AppLifecycleState::Inactive;
}

// Delegates with empty Dependencies, so every collaborator falls back to its process-wide default
// in the main constructor.
PracticeNotifier::PracticeNotifier(QObject *parent)
    : PracticeNotifier(Dependencies{}, parent)
{
}

PracticeNotifier::PracticeNotifier(std::unique_ptr<PracticeService> service, PracticeOutbox *outbox,
                                   Clock *clock, QObject *parent)
    : PracticeNotifier(Dependencies{std::move(service), outbox, clock, nullptr}, parent)
{
}

// The collaborators are resolved in the initialisers before the SessionClock, PackLoader and
// AnswerSync that receive them; those three are parented to this, so Qt deletes them with the
// controller.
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
    // Repeated `finishDue` signals start no second submission: `_finish` returns at once while a
    // finish runs, after completion or without a session.
    connect(m_clockTicker, &SessionClock::finishDue, this, [this] { _finish(FinishKind::Force); });
    connect(m_clockTicker, &SessionClock::syncDue, this, [this] { m_sync->flush(); });
    connect(m_clockTicker, &SessionClock::timeWarning, this, &PracticeNotifier::timeWarning);
    connect(m_packs, &PackLoader::prefetched, this,
            [this](quint64 generation, const QString &subject, const QList<PackQuestion> &questions) {
                // Drops a background pack from an older loader generation, one that arrives after
                // the session is gone, or one for a subject already loaded (for example by
                // `_ensurePack`), so a pack in use is never replaced.
                if (!m_session || !m_packs->isCurrent(generation) || m_session->packs.contains(subject))
                    return;
                _storePack(subject, questions);
                // Raising packVersion emits `packVersionChanged`, so screens bound to it can look
                // again for the newly available questions.
                _set(m_state.copyWith({.packVersion = m_state.packVersion() + 1}));
            });
    connect(m_sync, &AnswerSync::pendingChanged, this, [this](int pending) {
        // Publishes only while a session runs and only on a real change, so an unchanged count
        // causes no `stateChanged`.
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
    // Drops every connection from this object's signals before teardown, then stops the ticker so
    // no tick or expiry arrives while the session and sync are ended.
    disconnect();
    m_clockTicker->stop();
    m_session.reset();
    m_sync->end();
}

PracticeNotifier *PracticeNotifier::instance()
{
    // Created without a parent and never deleted here. The sign-out hook and the recorder are
    // attached exactly once, on first creation.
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
    // An in-memory key exists only when storing it on disk failed in this run, and it takes
    // precedence over the stored key.
    if (m_guestKeyInMemory)
        return m_guestKeyInMemory;
    return DemoStorage::key(m_preferences);
}

void PracticeNotifier::_storeGuestKey(const QString &key, const QString &mode)
{
    // If saving throws, the reset is skipped and the exception reaches the caller; `startDemo`
    // catches it and keeps the key in memory. On success, the in-memory copy is dropped so the
    // stored key is read from then on.
    DemoStorage::save(key, mode, m_preferences);
    m_guestKeyInMemory.reset();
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
    // Without a running session, or after completion, lifecycle changes trigger no publication and
    // no flush.
    if (!m_session || m_state.isComplete())
        return;
    // On return to the foreground the question and remaining time are republished from the clock.
    // Any other state cancels the pending debounced sync. In every case a flush follows at once.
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
