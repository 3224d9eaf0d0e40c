#include "features/welcome/WelcomeBackend.h"

#include "features/home/PracticeCalls.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"

#include <QPointer>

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
    if (!self)
        co_return;
    self->_setBusy(false);
    if (started) {
        appRouter().push(QStringLiteral("/practice"));
        co_return;
    }
    if (calls.errorCode() == QStringLiteral("active_session")) {
        Q_EMIT self->resumeOffered();
        co_return;
    }
    AppNotices::instance().show(errorOr(calls, QStringLiteral("Could not start demo.")));
}

void WelcomeBackend::resumeAnswered(bool resume)
{
    if (resume && !m_busy)
        _resume();
}

QCoro::Task<> WelcomeBackend::_resume()
{
    QPointer<WelcomeBackend> self(this);
    const PracticeCalls calls = PracticeCalls::current();
    _setBusy(true);
    const bool resumed = co_await calls.resumeSession(true);
    if (!self)
        co_return;
    self->_setBusy(false);
    if (resumed)
        appRouter().push(QStringLiteral("/practice"));
    else
        AppNotices::instance().show(errorOr(calls, QStringLiteral("Could not resume.")));
}

} // namespace tuvek
