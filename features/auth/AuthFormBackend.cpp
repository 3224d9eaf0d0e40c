#include "features/auth/AuthFormBackend.h"

namespace tuvek {

AuthFormBackend::AuthFormBackend(QObject *parent) : QObject(parent) { }

void AuthFormBackend::setObscured(bool obscured)
{
    if (_obscured == obscured)
        return;
    _obscured = obscured;
    Q_EMIT obscuredChanged();
}

void AuthFormBackend::_setSubmitting(bool submitting)
{
    if (_submitting == submitting)
        return;
    _submitting = submitting;
    Q_EMIT submittingChanged();
}

void AuthFormBackend::_setError(const QString &error)
{
    if (_error == error)
        return;
    _error = error;
    Q_EMIT errorChanged();
}

} // namespace tuvek
