/*
 * Holds the form state shared by the login and sign-up backends. Each setter stores a value and
 * emits its signal only when the value differs, so bindings are not updated for nothing. The
 * notifier a subclass publishes to is the one set here, or the app-wide instance otherwise.
 */
#include "features/auth/AuthFormBackend.h"

#include "providers/accounts/AuthNotifier.h"

namespace tuvek {

AuthFormBackend::AuthFormBackend(QObject *parent) : QObject(parent) { }

AuthNotifier *AuthFormBackend::authNotifier() const
{
    // The stored pointer is guarded: if the notifier that was set is destroyed, it reads as null
    // and the app-wide instance is used again.
    return m_notifier ? m_notifier.data() : AuthNotifier::instance();
}

void AuthFormBackend::setAuthNotifier(AuthNotifier *notifier)
{
    m_notifier = notifier;
}

void AuthFormBackend::setObscured(bool obscured)
{
    if (m_obscured == obscured)
        return;
    m_obscured = obscured;
    Q_EMIT obscuredChanged();
}

void AuthFormBackend::_setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    Q_EMIT submittingChanged();
}

void AuthFormBackend::_setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

} // namespace tuvek
