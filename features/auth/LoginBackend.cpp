#include "features/auth/LoginBackend.h"

#include "features/auth/FailureText.h"
#include "providers/accounts/AuthNotifier.h"
#include "shell/AppRouter.h"
#include "services/accounts/AuthService.h"

#include <QPointer>

namespace tuvek {

LoginBackend::LoginBackend(QObject *parent) : AuthFormBackend(parent) { }

void LoginBackend::submit()
{
    _submit();
}

QCoro::Task<> LoginBackend::_submit()
{
    QPointer<LoginBackend> self(this);
    const QString phone = m_phone.trimmed();
    const QString password = m_password;
    if (phone.isEmpty() || password.isEmpty()) {
        _setError(QStringLiteral("Enter your phone number and password."));
        co_return;
    }
    _setSubmitting(true);
    _setError(QString());

    std::exception_ptr failure;
    try {
        User user = co_await AuthService().login(phone, password);
        co_await AuthNotifier::instance()->setUser(std::move(user));
        if (self)
            appRouter().go(QStringLiteral("/home"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->_setError(failureText(failure));
    self->_setSubmitting(false);
}

} // namespace tuvek
