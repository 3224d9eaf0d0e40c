#include "features/auth/LoginBackend.h"

#include "features/auth/FailureText.h"
#include "providers/AuthNotifier.h"
#include "core/shell/AppRouter.h"
#include "services/AuthService.h"

#include <QPointer>

namespace tuvek {

LoginBackend::LoginBackend(QObject *parent) : QObject(parent) { }

void LoginBackend::setObscured(bool obscured)
{
    if (_obscured == obscured)
        return;
    _obscured = obscured;
    Q_EMIT obscuredChanged();
}

void LoginBackend::_setSubmitting(bool submitting)
{
    if (_submitting == submitting)
        return;
    _submitting = submitting;
    Q_EMIT submittingChanged();
}

void LoginBackend::_setError(const QString &error)
{
    if (_error == error)
        return;
    _error = error;
    Q_EMIT errorChanged();
}

void LoginBackend::submit()
{
    _submit();
}

QCoro::Task<> LoginBackend::_submit()
{
    QPointer<LoginBackend> self(this);
    const QString phone = _phone.trimmed();
    const QString password = _password;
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
