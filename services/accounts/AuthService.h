#pragma once

#include "models/accounts/User.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tuvek {

class ApiClient;
class SecureStorage;

// The account side of the API. Keeps the tokens and a cached copy of the candidate in the encrypted store
// so that a sign-in survives a restart. Holds no state beyond its two handles, so copies are cheap; the
// sign-in state holder is made with one and the screens use that holder's.
// Server failures arrive as ApiException, unreadable replies as DecodeError, store failures as
// StorageException.
class AuthService
{
public:
    AuthService();
    AuthService(ApiClient *api, SecureStorage *storage);

    // Stores "access_token", "refresh_token" and "user_json" (in that order) once the reply carries all
    // three; the candidate is decoded last, so a candidate that cannot be read fails the login after the
    // tokens were stored. A refusal (`success` false) fails as requireAccepted() says, storing nothing.
    QCoro::Task<User> login(QString phone, QString password);
    // Stores whatever tokens and candidate the reply carries and returns the whole reply, a refusal
    // included: the caller decides (requireAccepted()).
    QCoro::Task<QJsonObject> completeSignup(QString fullName, QString phoneNumber, QStringList subjects,
                                            int examYear, QString password);
    // The current profile; rewrites the cached candidate.
    QCoro::Task<User> fetchMe();
    // True when a non-empty access token is stored.
    QCoro::Task<bool> hasSession();
    // The cached candidate; none when absent, empty or unreadable.
    QCoro::Task<std::optional<User>> cachedUser();
    // Tells the server (ignoring every failure of that request), then clears the local sign-in.
    QCoro::Task<> logout();
    // Clears the stored sign-in without telling the server, then runs the sign-out hooks. Store failures
    // reach the caller before any hook runs.
    QCoro::Task<> clearLocal();

    // A 2xx reply whose `success` is false is a refusal: throws ApiException with the server's words
    // (`message`, else `detail.message` or a `detail` text; code `error`, else `detail.error`, else
    // "refused"), or DecodeError when the refusal carries no words. Any other reply passes.
    static void requireAccepted(const QJsonObject &reply);

private:
    ApiClient *m_api;
    SecureStorage *m_storage;
};

} // namespace tuvek
