/*
 * Runs the login request as a coroutine that submit() starts and does not await. The result
 * reaches the screen only through the inherited error and submitting properties, and a success
 * also navigates to "/home".
 */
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
    // The screen may be destroyed while the coroutine is suspended; after each await, the guarded
    // pointer tells whether this object still exists.
    QPointer<LoginBackend> self(this);
    const QString phone = m_phone.trimmed();
    const QString password = m_password;
    if (phone.isEmpty() || password.isEmpty()) {
        _setError(QStringLiteral("Enter your phone number and password."));
        co_return;
    }
    _setSubmitting(true);
    _setError(QString());

    // Guarded as well, because the notifier can go away during the request; the user is then not
    // published.
    QPointer<AuthNotifier> notifier(authNotifier());
    AuthService service = notifier->service();
    std::exception_ptr failure;
    try {
        // A refusal arrives as ApiException with the server's words.
        User user = co_await service.login(phone, password);
        if (notifier)
            co_await notifier->setUser(std::move(user));
        if (self)
            appRouter().go(QStringLiteral("/home"));
    } catch (...) {
        failure = std::current_exception();
    }
    // The backend is gone, so touching its fields would use a freed object.
    if (!self)
        co_return;
    if (failure)
        self->_setError(failureText(failure));
    // Cleared on success as well as on failure, so the button is usable again.
    self->_setSubmitting(false);
}

} // namespace tuvek
