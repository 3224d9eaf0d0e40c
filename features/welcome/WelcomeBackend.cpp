#include "features/welcome/WelcomeBackend.h"

#include "features/home/PracticeCalls.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "widgets/ResumeSessionFlow.h"

#include <QPointer>
#include <QQuickItem>

namespace tuvek {

namespace {
QString errorOr(const PracticeCalls &calls, const QString &fallback)
{
    const std::optional<QString> error = calls.error();
    return error && !error->isEmpty() ? *error : fallback;
}
} // namespace

WelcomeBackend::WelcomeBackend(QObject *parent) : QObject(parent) { }

void WelcomeBackend::_setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void WelcomeBackend::startDemo(const QString &mode)
{
    if (!mode.isEmpty() && !m_busy)
        _startDemo(mode);
}

QCoro::Task<> WelcomeBackend::_startDemo(QString mode)
{
    QPointer<WelcomeBackend> self(this);
    const PracticeCalls calls = PracticeCalls::current();
    _setBusy(true);
    const bool started = co_await calls.startDemo(mode);
    // The candidate went elsewhere meanwhile ("Log in", "Create account", ...): the demo that started is
    // dropped here, so it is never adopted without being shown (the service keeps it for the guest key).
    if (!self || !m_active) {
        if (started)
            calls.reset();
        if (self)
            _setBusy(false);
        co_return;
    }
    if (started) {
        _setBusy(false);
        appRouter().push(QStringLiteral("/practice"));
        co_return;
    }
    if (calls.errorCode() == QStringLiteral("active_session")) {
        // Busy until the offer is answered: a second demo press meanwhile does nothing.
        ResumeOffer offer{[self] { return self && self->m_active; },
                          [calls] { return calls.resumeSession(true); },
                          [calls] { return calls.error().value_or(QString()); },
                          [calls] { calls.reset(); }};
        QCoro::Task<bool> asking = offerResume(qobject_cast<QQuickItem *>(parent()), std::move(offer));
        co_await asking;
        if (self)
            self->_setBusy(false);
        co_return;
    }
    _setBusy(false);
    AppNotices::instance().showFailure(errorOr(calls, QStringLiteral("Could not start demo.")));
}

} // namespace tuvek
