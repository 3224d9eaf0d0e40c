#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tuvek {

// State and logic of the marketer portal: the "Log in" and "Register" tabs, their inputs, checks and
// error lines, the shared busy flag and the two masking switches. On success the dashboard replaces
// the portal.
//
// Start-up (`start`, from the page's Component.onCompleted): a signed-in candidate who is a marketer is
// sent on to the dashboard only when a marketer session is stored on this computer; otherwise the portal
// stays on "Log in". A signed-in candidate who is not a marketer gets "Register" with name and phone
// filled in.
class MarketerPortalBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab MEMBER m_tab NOTIFY tabChanged)
    Q_PROPERTY(QString loginPhone MEMBER m_loginPhone NOTIFY loginPhoneChanged)
    Q_PROPERTY(QString loginPassword MEMBER m_loginPassword NOTIFY loginPasswordChanged)
    Q_PROPERTY(QString fullName MEMBER m_fullName NOTIFY fullNameChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY phoneChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(QString referrerPhone MEMBER m_referrerPhone NOTIFY referrerPhoneChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool hideLoginPassword MEMBER m_hideLoginPassword NOTIFY hideLoginPasswordChanged)
    Q_PROPERTY(bool hideRegisterPasswords MEMBER m_hideRegisterPasswords NOTIFY hideRegisterPasswordsChanged)
    Q_PROPERTY(QString loginError READ loginError NOTIFY loginErrorChanged)
    Q_PROPERTY(QString registerError READ registerError NOTIFY registerErrorChanged)

public:
    enum Tab { LoginTab = 0, RegisterTab = 1 };
    Q_ENUM(Tab)

    explicit MarketerPortalBackend(QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    QString loginError() const { return m_loginError; }
    QString registerError() const { return m_registerError; }

    // The checks of the two forms, in order; "" when the form may be sent. Inputs as typed.
    static QString validateLogin(const QString &phone, const QString &password);
    static QString validateRegistration(const QString &fullName, const QString &phone, const QString &password,
                                        const QString &confirmPassword, const QString &referrerPhone);

    Q_INVOKABLE void start();
    Q_INVOKABLE void submitLogin();
    Q_INVOKABLE void submitRegistration();

Q_SIGNALS:
    void tabChanged();
    void loginPhoneChanged();
    void loginPasswordChanged();
    void fullNameChanged();
    void phoneChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void referrerPhoneChanged();
    void busyChanged();
    void hideLoginPasswordChanged();
    void hideRegisterPasswordsChanged();
    void loginErrorChanged();
    void registerErrorChanged();

private:
    using ErrorSetter = void (MarketerPortalBackend::*)(const QString &);

    QCoro::Task<> _start();
    QCoro::Task<> _login();
    QCoro::Task<> _register();
    // Runs one operation: busy on and the tab's error cleared, then the failure's text in the tab's
    // error line; on success `done` (the notice and the dashboard). Nothing happens once the page is gone.
    QCoro::Task<> _run(std::function<QCoro::Task<>()> operation, ErrorSetter setError, QString welcome);
    void _setBusy(bool busy);
    void _setLoginError(const QString &error);
    void _setRegisterError(const QString &error);

    int m_tab = LoginTab;
    QString m_loginPhone;
    QString m_loginPassword;
    QString m_fullName;
    QString m_phone;
    QString m_password;
    QString m_confirmPassword;
    QString m_referrerPhone;
    bool m_busy = false;
    bool m_hideLoginPassword = true;
    bool m_hideRegisterPasswords = true;
    QString m_loginError;
    QString m_registerError;
};

} // namespace tuvek
