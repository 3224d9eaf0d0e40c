#include "features/splash/SplashBackend.h"

#include "providers/AuthNotifier.h"
#include "core/shell/AppRouter.h"
#include "services/AuthService.h"
#include "services/VersionService.h"

#include <QPointer>

#include <QCoroTimer>

namespace tuvek {

namespace {
SplashBackend::Sleep &defaultSleep()
{
    static SplashBackend::Sleep sleep;
    return sleep;
}

QCoro::Task<> timerSleep(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}
} // namespace

SplashBackend::SplashBackend(QObject *parent)
    : QObject(parent), _sleep(defaultSleep() ? defaultSleep() : Sleep(timerSleep))
{
}

void SplashBackend::setDefaultSleep(Sleep sleep)
{
    defaultSleep() = std::move(sleep);
}

QVariant SplashBackend::updateInfo() const
{
    return _update ? QVariant::fromValue(*_update) : QVariant();
}

void SplashBackend::start()
{
    if (_started)
        return;
    _started = true;
    _boot();
}

QCoro::Task<> SplashBackend::_boot()
{
    QPointer<SplashBackend> self(this);
    const Sleep sleep = _sleep;

    co_await sleep(kStartWait);
    if (!self)
        co_return;

    // Version gate: only the server's explicit demand stops the start; any failure lets it go on.
    try {
        VersionInfo info = co_await VersionService().check();
        if (info.forceUpdate) {
            if (!self)
                co_return;
            self->_update = std::move(info);
            Q_EMIT self->updateRequiredChanged();
            co_return; // the dialog cannot be closed: the start ends here
        }
    } catch (...) {
    }
    if (!self)
        co_return;

    if (AuthNotifier::instance()->state().loading()) {
        co_await sleep(kRestoreGrace);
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
