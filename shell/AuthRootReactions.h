#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// The sign-in reactions of the app root, created once with the root's screens and never removed:
// - it creates the sign-in state holder, so that the saved sign-in is restored while the splash waits;
// - on every forced-logout message of the API client it clears the local sign-in and goes to "/login"
//   with that message, replacing whatever screens and dialogs were open. When clearing fails, it stays.
class AuthRootReactions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AuthRootReactions(QObject *parent = nullptr);

private:
    QCoro::Task<> _onForcedLogout(QString message);
};

} // namespace tuvek
