#include "features/splash/SplashBackend.h"

#include "core/Clock.h"
#include "shell/AppRouter.h"
#include "providers/accounts/AuthNotifier.h"
#include "services/accounts/AuthService.h"
#include "services/accounts/VersionService.h"

#include <QPointer>

namespace tuvek {

namespace {
Clock *&defaultClock()
{
    static Clock *clock = nullptr;
    return clock;
}
} // namespace

SplashBackend::SplashBackend(QObject *parent)
    : QObject(parent), m_clock(defaultClock() ? defaultClock() : Clock::system())
{
}

void SplashBackend::setDefaultClock(Clock *clock)
{
    defaultClock() = clock;
}

QVariant SplashBackend::updateInfo() const
{
    return m_update ? QVariant::fromValue(*m_update) : QVariant();
}

void SplashBackend::start()
{
    if (m_started)
        return;
    m_started = true;
    _boot();
}

QCoro::Task<> SplashBackend::_boot()
{
    QPointer<SplashBackend> self(this);
    Clock *clock = m_clock;

    co_await clock->sleep(kStartWait);
    if (!self)
        co_return;

    // Version gate: only the server's explicit demand stops the start; any failure lets it go on.
    try {
        VersionInfo info = co_await VersionService().check();
        if (info.forceUpdate) {
            if (!self)
                co_return;
            self->m_update = std::move(info);
            Q_EMIT self->updateRequiredChanged();
            co_return; // the dialog cannot be closed: the start ends here
        }
    } catch (...) {
    }
    if (!self)
        co_return;

    if (AuthNotifier::instance()->state().loading()) {
        co_await clock->sleep(kRestoreGrace);
        if (!self)
            co_return;
    }

    bool hasToken = false;
    try {
        hasToken = co_await AuthService().hasSession();
    } catch (...) {
        co_return; // a store that cannot be read ends the start without a decision
    }
    if (!self)
        co_return;

    const bool signedIn = hasToken && AuthNotifier::instance()->state().isSignedIn();
    appRouter().go(signedIn ? QStringLiteral("/home") : QStringLiteral("/welcome"));
}

} // namespace tuvek
