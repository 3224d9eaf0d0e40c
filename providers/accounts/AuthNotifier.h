#pragma once

#include "providers/accounts/AuthState.h"
#include "services/accounts/AuthService.h"

#include <QObject>
#include <QVariant>

#include <QCoroTask>

namespace tuvek {

// The app-wide holder of the sign-in state. At creation it publishes "restoring" and restores the saved
// sign-in from the encrypted store in the background: the cached candidate at once, then a profile refresh.
class AuthNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(QVariant user READ userValue NOTIFY stateChanged)

public:
    // Created on first use; lives as long as the process.
    static AuthNotifier *instance();
    // Tests install a fresh holder (the caller keeps ownership); nullptr returns to the default one.
    static void setInstance(AuthNotifier *notifier);

    // Starts restoring at once.
    explicit AuthNotifier(QObject *parent = nullptr);

    const AuthState &state() const { return m_state; }
    bool loading() const { return m_state.loading(); }
    bool signedIn() const { return m_state.isSignedIn(); }
    QVariant userValue() const;

    // Publishes signed in as `user`.
    QCoro::Task<> setUser(User user);
    // Loads the profile; on success publishes signed in as that candidate, any failure changes nothing.
    QCoro::Task<> refreshFromServer();
    // Clears the stored sign-in without telling the server, then publishes signed out. Store failures reach
    // the caller and leave the state unchanged.
    QCoro::Task<> clearLocal();
    // Logs out on the server (failures ignored), clears the store, then publishes signed out.
    QCoro::Task<> logout();

Q_SIGNALS:
    void stateChanged(const tuvek::AuthState &state);

private:
    void _publish(AuthState state);
    QCoro::Task<> _restore();

    AuthService m_service;
    AuthState m_state = AuthState::restoring();
};

} // namespace tuvek
