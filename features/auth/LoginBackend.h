#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// State and logic of the login screen: the two fields, the hidden-password switch, the running request and
// the error line. On success the candidate is published and the app goes to "/home".
class LoginBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString phone MEMBER _phone NOTIFY phoneChanged)
    Q_PROPERTY(QString password MEMBER _password NOTIFY passwordChanged)
    Q_PROPERTY(bool obscured READ obscured WRITE setObscured NOTIFY obscuredChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit LoginBackend(QObject *parent = nullptr);

    bool obscured() const { return _obscured; }
    void setObscured(bool obscured);
    bool submitting() const { return _submitting; }
    QString error() const { return _error; }

    // Trims the phone, keeps the password as typed, and logs in. Also runs while a login is running (the
    // password field's "done" action may start another one).
    Q_INVOKABLE void submit();
    Q_INVOKABLE void toggleObscured() { setObscured(!_obscured); }

Q_SIGNALS:
    void phoneChanged();
    void passwordChanged();
    void obscuredChanged();
    void submittingChanged();
    void errorChanged();

private:
    QCoro::Task<> _submit();
    void _setSubmitting(bool submitting);
    void _setError(const QString &error);

    QString _phone;
    QString _password;
    bool _obscured = true;
    bool _submitting = false;
    QString _error;
};

} // namespace tuvek
