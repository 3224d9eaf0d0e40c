#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

class AuthNotifier;

// What the login and sign-up screens' backends share: the hidden-password switch, the running request
// (the busy button) and the error line.
class AuthFormBackend : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool obscured READ obscured WRITE setObscured NOTIFY obscuredChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    bool obscured() const { return m_obscured; }
    void setObscured(bool obscured);
    bool submitting() const { return m_submitting; }
    QString error() const { return m_error; }

    Q_INVOKABLE void toggleObscured() { setObscured(!m_obscured); }

    // The sign-in state this screen publishes to; its account service carries the requests. The app's
    // holder unless another one is set.
    AuthNotifier *authNotifier() const;
    void setAuthNotifier(AuthNotifier *notifier);

Q_SIGNALS:
    void obscuredChanged();
    void submittingChanged();
    void errorChanged();

protected:
    explicit AuthFormBackend(QObject *parent = nullptr);

    void _setSubmitting(bool submitting);
    void _setError(const QString &error);

private:
    QPointer<AuthNotifier> m_notifier;
    bool m_obscured = true;
    bool m_submitting = false;
    QString m_error;
};

} // namespace tuvek
