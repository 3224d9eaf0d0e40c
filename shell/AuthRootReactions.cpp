/*
 * Connects the API client's forced-logout signal to a coroutine that clears the stored sign-in and
 * then routes to the login screen with the server's message.
 */
#include "shell/AuthRootReactions.h"

#include "core/ApiClient.h"
#include "providers/accounts/AuthNotifier.h"
#include "shell/AppRouter.h"

#include <QDebug>

namespace tuvek {

AuthRootReactions::AuthRootReactions(QObject *parent) : QObject(parent)
{
    AuthNotifier::instance();
    // With `this` as the context object, the connection ends when this object is destroyed.
    connect(ApiClient::instance(), &ApiClient::forcedLogout, this,
            [this](const QString &message) { _onForcedLogout(message); });
}

QCoro::Task<> AuthRootReactions::_onForcedLogout(QString message)
{
    try {
        co_await AuthNotifier::instance()->clearLocal();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Auth] Could not clear the local sign-in:" << e.what();
        // Skips the route change, so the open screens stay.
        co_return;
    }
    appRouter().go(QStringLiteral("/login"), message);
}

} // namespace tuvek
