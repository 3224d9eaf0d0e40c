#include "services/marketer/MarketerService.h"

#include "core/ApiException.h"
#include "core/HttpClient.h"
#include "core/SecureStorage.h"
#include "models/Decode.h"
#include "services/accounts/AuthService.h"
#include "services/NotificationService.h"
#include "services/marketer/MarketerInboxService.h"

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

const QString kUnexpectedReply = QStringLiteral("Unexpected server response.");
const QString kStatementFailed = QStringLiteral("Could not load statement.");
const QString kNetworkError = QStringLiteral("Network error.");
const QString kRefusedWithoutWords = QStringLiteral("Something went wrong. Please try again.");

// Request bodies are built outside the coroutines: g++ 12 cannot compile QStringLiteral keys in a braced
// initializer inside a coroutine.
QJsonObject loginBody(const QString &phone, const QString &password)
{
    return QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("password"), password}};
}

QJsonObject registrationBody(const QString &name, const QString &phone, const QString &password,
                             const std::optional<QString> &referrerPhone)
{
    QJsonObject body{{QStringLiteral("name"), name},
                     {QStringLiteral("phone"), phone},
                     {QStringLiteral("password"), password}};
    if (referrerPhone && !referrerPhone->isEmpty())
        body.insert(QStringLiteral("referrer_phone"), *referrerPhone);
    return body;
}

HttpRequest postRequest(const QString &path, const QJsonObject &body)
{
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.body = body;
    return request;
}

HttpRequest statusRequest(const QString &token)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/app/v1/marketer/status");
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

// The reply envelope, read as the API client reads it: an object body with a boolean `success` on a 2xx
// status is the answer; anything else is an ApiException.
QJsonObject envelope(const HttpReply &reply)
{
    if (!reply.json.isObject())
        throw ApiException::unknown();
    const QJsonObject object = reply.json.toObject();
    if (reply.status >= 200 && reply.status <= 299 && object.value("success"_L1).isBool())
        return object;
    throw ApiException::fromStatus(reply.status, object.value("detail"_L1));
}

} // namespace

MarketerService::MarketerService(SecureStorage *storage, HttpClient *http, MarketerInboxService *inbox)
    : m_storage(storage), m_http(http), m_inbox(inbox)
{
}

SecureStorage *MarketerService::storage() const { return m_storage ? m_storage : SecureStorage::instance(); }
HttpClient *MarketerService::http() const { return m_http ? m_http : marketer::httpClient(); }
MarketerInboxService &MarketerService::inbox() const
{
    return m_inbox ? *m_inbox : MarketerInboxService::instance();
}

QCoro::Task<MarketerLoginResult> MarketerService::login(QString phone, QString password)
{
    // Named values, not temporaries, across the wait: g++ 12 may destroy temporaries of a co_await twice.
    const QString path = QStringLiteral("/app/v1/marketer/login");
    const QJsonObject body = loginBody(phone, password);
    MarketerLoginResult result = co_await _signIn(path, body);
    co_return result;
}

QCoro::Task<MarketerLoginResult> MarketerService::registerWithPhone(QString name, QString phone, QString password,
                                                                    std::optional<QString> referrerPhone)
{
    const QString path = QStringLiteral("/app/v1/marketer/register");
    const QJsonObject body = registrationBody(name, phone, password, referrerPhone);
    MarketerLoginResult result = co_await _signIn(path, body);
    co_return result;
}

QCoro::Task<MarketerLoginResult> MarketerService::_signIn(QString path, QJsonObject body)
{
    const QJsonObject reply = co_await _post(path, body);
    // The whole reply is read before anything is stored: a refusal, a token of the wrong type or a
    // missing or malformed marketer leaves the stored session and message marker as they were.
    const std::optional<QString> access = decode::optionalString(reply, "access_token"_L1);
    const std::optional<QString> refresh = decode::optionalString(reply, "refresh_token"_L1);
    const MarketerLoginResult result = MarketerLoginResult::fromJson(decode::requireObject(reply, "marketer"_L1));
    co_await _storeTokens(access, refresh);
    inbox().adoptOwner(result.id);
    co_await _registerPushToken();
    co_return result;
}

QCoro::Task<QJsonObject> MarketerService::_post(QString path, QJsonObject body)
{
    QJsonObject reply;
    try {
        const HttpReply raw = co_await http()->send(postRequest(path, body));
        reply = envelope(raw);
        // A 2xx reply with `success` false is the server refusing, in its own words.
        AuthService::requireAccepted(reply);
    } catch (const ApiException &e) {
        throw MarketerPortalException(e.message());
    } catch (const DecodeError &) {
        throw MarketerPortalException(kRefusedWithoutWords);
    }
    co_return reply;
}

QCoro::Task<> MarketerService::_storeTokens(std::optional<QString> access, std::optional<QString> refresh)
{
    // Access token first, then the refresh token; a token the reply lacks (or sends as null) leaves the
    // stored value as it is.
    if (access)
        co_await storage()->write(marketer::kAccessTokenKey, *access);
    if (refresh)
        co_await storage()->write(marketer::kRefreshTokenKey, *refresh);
}

QCoro::Task<> MarketerService::_registerPushToken()
{
    try {
        co_await NotificationService::instance().registerToken();
    } catch (...) {
    }
}

QCoro::Task<bool> MarketerService::hasSession()
{
    const std::optional<QString> token = co_await marketer::accessToken(storage());
    co_return token.has_value();
}

QCoro::Task<std::optional<MarketerStatement>> MarketerService::fetchStatus()
{
    SecureStorage *store = storage();
    const std::optional<QString> token = co_await marketer::accessToken(store);
    if (!token)
        co_return std::nullopt;

    HttpReply reply;
    try {
        reply = co_await http()->send(statusRequest(*token));
    } catch (const ApiException &e) {
        throw MarketerPortalException(e.message().isEmpty() ? kNetworkError : e.message());
    }
    if (reply.status == 401) {
        co_await marketer::removeTokens(store);
        throw MarketerPortalException(marketer::kSessionExpiredMessage, true);
    }
    if (!reply.json.isObject())
        throw MarketerPortalException(kUnexpectedReply);
    if (reply.status == 404)
        co_return std::nullopt;
    const QJsonObject body = reply.json.toObject();
    if (body.value("success"_L1) != QJsonValue(true))
        throw MarketerPortalException(kStatementFailed);
    co_return _parse(body);
}

MarketerStatement MarketerService::_parse(const QJsonObject &body)
{
    return MarketerStatement::fromReply(body);
}

QCoro::Task<> MarketerService::logout()
{
    co_await marketer::removeTokens(storage());
    inbox().forget();
}

} // namespace tuvek
