#pragma once

#include "providers/accounts/AuthState.h"
#include "services/accounts/AuthService.h"

#include <QObject>
#include <QVariant>

#include <QCoroTask>

namespace tuvek {

// The app-wide holder of the sign-in state. At creation it publishes "restoring" and restores the saved
// sign-in from the encrypted store in the background: the cached candidate at once, then a profile refresh.
// Every account operation goes through the AuthService it was made with (its API client and store).
class AuthNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(QVariant user READ userValue NOTIFY stateChanged)

public:
    // The app's holder, over the process-wide API client and store; created on first use, lives as long
    // as the process.
    static AuthNotifier *instance();

    // Starts restoring on the next turn of the event loop.
    explicit AuthNotifier(AuthService service, QObject *parent = nullptr);

    // The account service every operation of this holder uses; screens working on the same sign-in use it
    // too.
    const AuthService &service() const { return m_service; }

    const AuthState &state() const { return m_state; }
    // Why the last restore could not read the encrypted store (a locked keyring, no Secret Service); empty
    // when it could. Such a restore publishes signed out.
    QString restoreFailure() const { return m_restoreFailure; }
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
    // Reads the saved sign-in again (after the store could not be read) and publishes the outcome, as the
    // first restore does; completes when it is published.
    QCoro::Task<> restore();

Q_SIGNALS:
    void stateChanged(const tuvek::AuthState &state);

private:
    void _publish(AuthState state);
    QCoro::Task<> _restore();

    AuthService m_service;
    AuthState m_state = AuthState::restoring();
    QString m_restoreFailure;
};

} // namespace tuvek
