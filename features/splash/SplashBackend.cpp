#include "features/splash/SplashBackend.h"

#include "core/Clock.h"
#include "core/MessageError.h"
#include "providers/accounts/AuthNotifier.h"
#include "services/accounts/AuthService.h"
#include "services/accounts/VersionService.h"
#include "shell/AppRouter.h"

#include <algorithm>

namespace tuvek {

namespace {
Clock *&defaultClock()
{
    static Clock *clock = nullptr;
    return clock;
}

std::pair<const Clock *, std::chrono::microseconds> &programStart()
{
    static std::pair<const Clock *, std::chrono::microseconds> start{nullptr, {}};
    return start;
}

QString reasonOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MessageError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

SplashBackend::SplashBackend(QObject *parent) : QObject(parent) { }

void SplashBackend::setProgramStart(Clock *clock, std::chrono::microseconds at)
{
    programStart() = {clock, at};
}

std::optional<std::chrono::microseconds> SplashBackend::programStartedAt(const Clock *clock)
{
    const auto &[startClock, at] = programStart();
    if (!startClock || startClock != clock)
        return std::nullopt;
    return clock->monotonic() - at;
}

void SplashBackend::setDefaultClock(Clock *clock)
{
    defaultClock() = clock;
}

Clock *SplashBackend::clock() const
{
    if (m_clock)
        return m_clock;
    return defaultClock() ? defaultClock() : Clock::system();
}

AuthNotifier *SplashBackend::notifier() const
{
    return m_notifier ? m_notifier.data() : AuthNotifier::instance();
}

void SplashBackend::setAuthNotifier(AuthNotifier *notifier)
{
    m_notifier = notifier;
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

void SplashBackend::retry()
{
    if (m_storeFailure.isEmpty())
        return;
    _setStoreFailure(QString());
    _decide(true);
}

void SplashBackend::continueWithoutSignIn()
{
    if (m_storeFailure.isEmpty())
        return;
    _setStoreFailure(QString());
    appRouter().go(QStringLiteral("/welcome"));
}

void SplashBackend::_setStoreFailure(const QString &reason)
{
    const QString text = reason.isEmpty() ? QString()
                                          : QStringLiteral("Your saved sign-in could not be read: ") + reason;
    if (m_storeFailure == text)
        return;
    m_storeFailure = text;
    Q_EMIT storeFailureChanged();
}

QCoro::Task<> SplashBackend::_boot()
{
    QPointer<SplashBackend> self(this);

    // The version question goes out now and its answer is read after the wait: on a slow line the round
    // trip overlaps the splash instead of following it.
    VersionService versions;
    QCoro::Task<VersionInfo> versionCheck = versions.check();

    // The 900 ms count from the program's start, so the time the program took to show this screen is not
    // added to them; but while the saved sign-in is still being read, the screen keeps its own 900 ms.
    Clock *clock = this->clock();
    const Stopwatch shown(clock);
    const auto sinceStart = programStartedAt(clock);
    auto firstWait = kStartWait;
    if (sinceStart)
        firstWait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(kStartWait - *sinceStart),
                               std::chrono::milliseconds(0), kStartWait);
    if (firstWait > std::chrono::milliseconds(0))
        co_await clock->sleep(firstWait);
    while (self && self->notifier()->state().loading() && shown.elapsed() < kStartWait) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kStartWait - shown.elapsed());
        co_await clock->sleep(std::clamp(left, std::chrono::milliseconds(1), kRestorePoll));
    }
    if (!self)
        co_return;

    // Version gate: only the server's explicit demand stops the start; any failure lets it go on.
    try {
        VersionInfo info = co_await std::move(versionCheck);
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
    co_await self->_decide(false);
}

QCoro::Task<> SplashBackend::_decide(bool restoreFirst)
{
    QPointer<SplashBackend> self(this);
    QPointer<AuthNotifier> notifier(this->notifier());

    if (restoreFirst) {
        co_await notifier->restore();
    } else if (notifier->state().loading()) {
        co_await clock()->sleep(kRestoreGrace);
    }
    if (!self || !notifier)
        co_return;

    // A store that cannot be read decides nothing: the candidate chooses between trying again and going
    // on without the saved sign-in.
    if (!notifier->restoreFailure().isEmpty()) {
        self->_setStoreFailure(notifier->restoreFailure());
        co_return;
    }
    bool hasToken = false;
    std::exception_ptr failure;
    try {
        AuthService service = notifier->service();
        hasToken = co_await service.hasSession();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !notifier)
        co_return;
    if (failure) {
        self->_setStoreFailure(reasonOf(failure));
        co_return;
    }

    const bool signedIn = hasToken && notifier->state().isSignedIn();
    appRouter().go(signedIn ? QStringLiteral("/home") : QStringLiteral("/welcome"));
}

} // namespace tuvek
