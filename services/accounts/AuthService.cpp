/*
 * Signs candidates in and out through the app API and keeps the tokens and user JSON in secure
 * storage. Login and signup post bodies built by plain helpers, store the credentials the reply
 * carries, then attempt push registration. fetchMe refreshes the stored user, while hasSession and
 * cachedUser read only from storage. Logout tells the server, ignores any failure, then clears
 * storage and runs the sign-out hooks through clearLocal.
 */
#include "services/accounts/AuthService.h"

#include "core/ApiClient.h"
#include "core/ApiException.h"
#include "core/SecureStorage.h"
#include "models/Decode.h"
#include "services/NotificationService.h"
#include "services/accounts/SignOutHooks.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

// Compact UTF-8 text for the secure store; cachedUser parses it back.
QString encode(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Request bodies are built outside the coroutines: g++ 12 cannot compile QStringLiteral keys in a braced
// initializer inside a coroutine.
QJsonObject loginBody(const QString &phone, const QString &password)
{
    return QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("password"), password}};
}

QJsonObject signupBody(const QString &fullName, const QString &phoneNumber, const QStringList &subjects,
                       int examYear, const QString &password)
{
    return QJsonObject{
        {QStringLiteral("full_name"), fullName},
        {QStringLiteral("phone_number"), phoneNumber},
        {QStringLiteral("subject_combination"), QJsonArray::fromStringList(subjects)},
        {QStringLiteral("exam_year"), examYear},
        {QStringLiteral("password"), password},
    };
}

// Registers this device for push messages; a failure never affects the sign-in.
QCoro::Task<> registerPushToken()
{
    // Any exception from registration is swallowed, so sign-in and signup complete without push.
    try {
        co_await NotificationService::instance().registerToken();
    } catch (...) {
    }
}
} // namespace

AuthService::AuthService() : AuthService(ApiClient::instance(), SecureStorage::instance()) { }

AuthService::AuthService(ApiClient *api, SecureStorage *storage) : m_api(api), m_storage(storage) { }

QCoro::Task<User> AuthService::login(QString phone, QString password)
{
    // The member pointers are copied before the first co_await, so nothing after a resumption
    // reads members of this.
    ApiClient *api = m_api;
    SecureStorage *storage = m_storage;
    const QJsonObject reply = co_await api->post(QStringLiteral("/app/v1/auth/login"), loginBody(phone, password));
    // This runs before any field is read, so a reply with success false surfaces as ApiException
    // rather than a DecodeError for a missing token.
    requireAccepted(reply);
    const QString access = decode::requireString(reply, "access_token"_L1);
    const QString refresh = decode::requireString(reply, "refresh_token"_L1);
    const QJsonObject user = decode::requireObject(reply, "user"_L1);
    // The writes run in order: access, refresh, then user. If one throws, the keys written before
    // it stay stored.
    co_await storage->write(SecureStorage::kAccessTokenKey, access);
    co_await storage->write(SecureStorage::kRefreshTokenKey, refresh);
    co_await storage->write(SecureStorage::kUserJsonKey, encode(user));
    co_await registerPushToken();
    co_return User::fromJson(user);
}

QCoro::Task<QJsonObject> AuthService::completeSignup(QString fullName, QString phoneNumber,
                                                     QStringList subjects, int examYear, QString password)
{
    ApiClient *api = m_api;
    SecureStorage *storage = m_storage;
    const QJsonObject body = signupBody(fullName, phoneNumber, subjects, examYear, password);
    const QJsonObject reply = co_await api->post(QStringLiteral("/app/v1/registration/complete-signup"), body);
    // Each credential is stored only when the reply carries it, so a signup reply without tokens
    // leaves storage untouched. The reply is not checked with requireAccepted; the caller gets it
    // whole.
    if (reply.contains(SecureStorage::kAccessTokenKey))
        co_await storage->write(SecureStorage::kAccessTokenKey, decode::requireString(reply, "access_token"_L1));
    if (reply.contains(SecureStorage::kRefreshTokenKey))
        co_await storage->write(SecureStorage::kRefreshTokenKey, decode::requireString(reply, "refresh_token"_L1));
    if (reply.value(QStringLiteral("user")).isObject())
        co_await storage->write(SecureStorage::kUserJsonKey, encode(reply.value(QStringLiteral("user")).toObject()));
    co_await registerPushToken();
    co_return reply;
}

QCoro::Task<User> AuthService::fetchMe()
{
    ApiClient *api = m_api;
    SecureStorage *storage = m_storage;
    const QJsonObject reply = co_await api->get(QStringLiteral("/app/v1/auth/me"));
    // requireObject throws when the user is missing, before anything is stored.
    const QJsonObject user = decode::requireObject(reply, "user"_L1);
    co_await storage->write(SecureStorage::kUserJsonKey, encode(user));
    co_return User::fromJson(user);
}

QCoro::Task<bool> AuthService::hasSession()
{
    const std::optional<QString> token = co_await m_storage->read(SecureStorage::kAccessTokenKey);
    // A stored but empty token counts as no session.
    co_return token.has_value() && !token->isEmpty();
}

QCoro::Task<std::optional<User>> AuthService::cachedUser()
{
    const std::optional<QString> text = co_await m_storage->read(SecureStorage::kUserJsonKey);
    // A missing, empty, unparsable, non-object or undecodable user all give nullopt instead of
    // throwing.
    if (!text || text->isEmpty())
        co_return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return std::nullopt;
    try {
        co_return User::fromJson(document.object());
    } catch (const DecodeError &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> AuthService::logout()
{
    // Copied: the service may be gone when the request returns.
    ApiClient *api = m_api;
    SecureStorage *storage = m_storage;
    try {
        co_await api->post(QStringLiteral("/app/v1/auth/logout"));
    } catch (...) {
        // The local sign-in is removed whatever the server says.
    }
    // A temporary AuthService built from the copied pointers does the clearing, because this may
    // be gone by now.
    co_await AuthService(api, storage).clearLocal();
}

QCoro::Task<> AuthService::clearLocal()
{
    // Storage is cleared before the hooks run, so they see the signed-out state.
    co_await m_storage->clearAuth();
    SignOutHooks::runAll();
}

void AuthService::requireAccepted(const QJsonObject &reply)
{
    // Only an explicit success:false counts as a refusal; a missing key or any other value passes.
    if (reply.value("success"_L1) != QJsonValue(false))
        return;
    // Message and code come from the top level first. A detail object fills whichever is still
    // missing, and a string detail can supply only the message. For example,
    // {"success":false,"detail":"Wrong password"} throws ApiException("refused", "Wrong
    // password").
    std::optional<QString> message = ApiException::presentText(reply.value("message"_L1));
    std::optional<QString> code = ApiException::presentText(reply.value("error"_L1));
    const QJsonValue detail = reply.value("detail"_L1);
    if (detail.isObject()) {
        if (!message)
            message = ApiException::presentText(detail.toObject().value("message"_L1));
        if (!code)
            code = ApiException::presentText(detail.toObject().value("error"_L1));
    } else if (!message && detail.isString()) {
        message = detail.toString();
    }
    // A refusal with no message, or only whitespace, becomes a DecodeError instead.
    if (!message || message->trimmed().isEmpty())
        throw DecodeError(QStringLiteral("The server refused without saying why."));
    throw ApiException(code.value_or(QStringLiteral("refused")), *message);
}

} // namespace tuvek
