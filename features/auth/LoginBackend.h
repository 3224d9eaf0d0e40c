#pragma once

#include "features/auth/AuthFormBackend.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// State and logic of the login screen: the two fields, the hidden-password switch, the running request and
// the error line. On success the candidate is published and the app goes to "/home".
class LoginBackend : public AuthFormBackend
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY phoneChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)

public:
    explicit LoginBackend(QObject *parent = nullptr);

    // Trims the phone, keeps the password as typed, and logs in. Also runs while a login is running (the
    // password field's "done" action may start another one).
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void phoneChanged();
    void passwordChanged();

private:
    QCoro::Task<> _submit();

    QString m_phone;
    QString m_password;
};

} // namespace tuvek
