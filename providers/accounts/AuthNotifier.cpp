#include "providers/accounts/AuthNotifier.h"

#include "core/MessageError.h"
#include "services/NotificationService.h"

#include <QPointer>

namespace tuvek {

namespace {
QString reasonOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const MessageError *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}
} // namespace

AuthNotifier *AuthNotifier::instance()
{
    static AuthNotifier *notifier = new AuthNotifier(AuthService());
    return notifier;
}

AuthNotifier::AuthNotifier(AuthService service, QObject *parent) : QObject(parent), m_service(service)
{
    // Starts on the next turn of the event loop, so that whoever creates the holder sees "restoring" and
    // every change after it, whatever the speed of the store.
    QMetaObject::invokeMethod(this, [this] { _restore(); }, Qt::QueuedConnection);
}

QVariant AuthNotifier::userValue() const
{
    return m_state.user() ? QVariant::fromValue(*m_state.user()) : QVariant();
}

void AuthNotifier::_publish(AuthState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged(m_state);
}

QCoro::Task<> AuthNotifier::_restore()
{
    QPointer<AuthNotifier> self(this);
    AuthService service = m_service;
    std::optional<User> cached;
    bool has = false;
    QString failure;
    try {
        cached = co_await service.cachedUser();
        has = co_await service.hasSession();
    } catch (const std::exception &e) {
        // A store that cannot be read counts as no saved sign-in; the reason is kept for the boot.
        failure = reasonOf(e);
        has = false;
    } catch (...) {
        failure = QStringLiteral("unknown error");
        has = false;
    }
    if (!self)
        co_return;
    self->m_restoreFailure = failure;
    if (!has || !cached) {
        self->_publish(AuthState::signedOut());
        co_return;
    }
    self->_publish(AuthState::signedIn(*cached));
    self->refreshFromServer();
    NotificationService::instance().registerToken();
}

QCoro::Task<> AuthNotifier::restore()
{
    return _restore();
}

QCoro::Task<> AuthNotifier::refreshFromServer()
{
    QPointer<AuthNotifier> self(this);
    AuthService service = m_service;
    try {
        User user = co_await service.fetchMe();
        if (self)
            self->_publish(AuthState::signedIn(std::move(user)));
    } catch (...) {
        // The state stays as it was; a rejected token is handled by the API client's forced logout.
    }
}

QCoro::Task<> AuthNotifier::setUser(User user)
{
    _publish(AuthState::signedIn(std::move(user)));
    co_return;
}

QCoro::Task<> AuthNotifier::clearLocal()
{
    QPointer<AuthNotifier> self(this);
    AuthService service = m_service;
    co_await service.clearLocal();
    if (self)
        self->_publish(AuthState::signedOut());
}

QCoro::Task<> AuthNotifier::logout()
{
    QPointer<AuthNotifier> self(this);
    AuthService service = m_service;
    co_await service.logout();
    if (self)
        self->_publish(AuthState::signedOut());
}

} // namespace tuvek
