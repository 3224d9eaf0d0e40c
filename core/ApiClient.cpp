/*
 * Sends every JSON API call through one HttpClient whose interceptor is this class, so each
 * request gets the stored access token and each reply passes through the 401 handling here. A 401
 * on a request that used the stored token either ends the sign-in at once, for a session-ended
 * code, or joins one shared refresh flight. The refresh is sent through a second HttpClient that
 * has no interceptor, and a refreshed request is retried exactly once. The flight pointer, the
 * forced-logout flag and its generation counter are shared state, and they are reset only by
 * configureForTesting.
 */
#include "core/ApiClient.h"

#include "core/ApiException.h"
#include "core/AppSettings.h"
#include "core/SecureStorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <vector>

namespace tuvek {

namespace {

// Shown on the login screen when the service sends no message of its own.
const QString kSessionEndedMessage = QStringLiteral("Your session has ended. Please log in again.");
const QString kRefreshPath = QStringLiteral("/app/v1/auth/refresh");

// Returns a reference so that instance() can create the client and configureForTesting can reach
// that same pointer.
ApiClient *&globalInstance()
{
    static ApiClient *client = nullptr;
    return client;
}

// Kept so that a client created after configureForTesting uses the test settings instead of
// AppSettings.
std::optional<ApiClient::Config> &testConfig()
{
    static std::optional<ApiClient::Config> config;
    return config;
}

// Reads key from the object under "detail". For example, {"detail":{"error":"session_invalid"}}
// with key "error" yields presentText("session_invalid"). If either level is not an object, the
// result is nullopt.
std::optional<QString> detailField(const QJsonValue &body, QLatin1String key)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonValue detail = body.toObject().value(QLatin1String("detail"));
    if (!detail.isObject())
        return std::nullopt;
    return ApiException::presentText(detail.toObject().value(key));
}

ApiException storeUnavailable(const QString &detail)
{
    return ApiException(QStringLiteral("unknown"),
                        QStringLiteral("The secure store could not be used: %1").arg(detail));
}

// Sends the stored access token, unless it is absent or empty.
void attachStoredToken(HttpRequest &request, const std::optional<QString> &token)
{
    // Without a token the request stays unmarked, so interceptReply passes its 401 on without a
    // refresh.
    if (!token || token->isEmpty())
        return;
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    request.usesStoredToken = true;
}

} // namespace

// The refresh in flight: one result shared by every 401 that waits for it.
struct ApiClient::RefreshFlight {
    // Set before the waiters resume, so an awaiter that arrives later reads the result without
    // suspending.
    bool done = false;
    RefreshResult result;
    std::vector<std::coroutine_handle<>> waiters;
};

// Suspends only while the flight is unfinished, and each resumed waiter gets its own copy of the
// shared result.
struct ApiClient::FlightAwaiter {
    std::shared_ptr<RefreshFlight> flight;
    bool await_ready() const noexcept { return flight->done; }
    void await_suspend(std::coroutine_handle<> waiter) { flight->waiters.push_back(waiter); }
    RefreshResult await_resume() const noexcept { return flight->result; }
};

ApiClient *ApiClient::instance()
{
    ApiClient *&client = globalInstance();
    if (!client) {
        Config config;
        // A test config takes precedence over the app settings, but only when it exists before the
        // first call.
        if (testConfig())
            config = *testConfig();
        else
            config.baseUrl = AppSettings::instance().apiBase;
        client = new ApiClient(config);
    }
    return client;
}

ApiClient::ApiClient(Config config, QObject *parent)
    : QObject(parent)
{
    // Only this client carries the Accept header and the interceptor.
    m_http = new HttpClient(config.baseUrl, this);
    m_http->setDefaultHeader("Accept", "application/json");
    m_http->setInterceptor(this);
    // The refresh goes through a client of its own: no interceptors, no default header.
    m_refreshHttp = new HttpClient(config.baseUrl, this);
    apply(config);
}

ApiClient::~ApiClient()
{
    // m_http is a QObject child and is deleted after this body runs, so it must stop calling into
    // this object first.
    m_http->setInterceptor(nullptr);
}

// Both clients get the same base URL and timeouts, so the refresh goes to the same server as the
// request it serves.
void ApiClient::apply(const Config &config)
{
    m_config = config;
    m_http->setBaseUrl(config.baseUrl);
    m_http->setTimeouts(config.connectTimeout, config.receiveTimeout);
    m_refreshHttp->setBaseUrl(config.baseUrl);
    m_refreshHttp->setTimeouts(config.connectTimeout, config.receiveTimeout);
}

void ApiClient::configureForTesting(const Config &config)
{
    testConfig() = config;
    if (ApiClient *client = globalInstance()) {
        client->apply(config);
        // A running _runRefresh keeps its own shared pointer and still finishes. Because of its
        // m_refresh == flight check, it cannot clear a flight started after this reset.
        client->m_refresh.reset();
        client->m_forcedLogoutActive = false;
        // The bump makes a pending suppression timer a no-op.
        ++client->m_forcedLogoutGeneration;
    }
}

SecureStorage *ApiClient::storage() const
{
    return m_config.storage ? m_config.storage : SecureStorage::instance();
}

HttpClient *ApiClient::httpClient()
{
    return m_http;
}

int ApiClient::refreshWaitersForTesting() const
{
    return m_refresh ? int(m_refresh->waiters.size()) : 0;
}

bool ApiClient::isExemptPath(const QString &path)
{
    // A 401 on these paths is never refreshed or retried. The last one matches by prefix, so
    // "/app/v1/registration/complete-signup/x" is exempt too.
    return path == QLatin1String("/app/v1/auth/login") || path == QLatin1String("/app/v1/auth/refresh")
        || path == QLatin1String("/app/v1/auth/logout")
        || path.startsWith(QLatin1String("/app/v1/registration/complete-signup"));
}

bool ApiClient::isSessionEnded(const QString &code)
{
    return code == QLatin1String("session_replaced") || code == QLatin1String("session_invalid");
}

std::optional<QString> ApiClient::_errorCode(const QJsonValue &body)
{
    return detailField(body, QLatin1String("error"));
}

std::optional<QString> ApiClient::_errorMessage(const QJsonValue &body)
{
    return detailField(body, QLatin1String("message"));
}

QCoro::Task<QJsonObject> ApiClient::get(QString path, QUrlQuery query)
{
    co_return co_await _request("GET", std::move(path), std::nullopt, {}, std::move(query));
}

QCoro::Task<QJsonObject> ApiClient::post(QString path, QJsonObject body, QList<QPair<QByteArray, QByteArray>> headers)
{
    co_return co_await _request("POST", std::move(path), std::move(body), std::move(headers), {});
}

QCoro::Task<QJsonObject> ApiClient::_request(QByteArray method, QString path, std::optional<QJsonObject> body,
                                             QList<QPair<QByteArray, QByteArray>> extraHeaders, QUrlQuery query)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.query = std::move(query);
    for (const auto &h : std::as_const(extraHeaders))
        request.setHeader(h.first, h.second);

    // Transport failures arrive as ApiException::fromTransport from the HTTP client.
    const HttpReply reply = co_await m_http->send(std::move(request));
    // A reply that is not an object (an array, null or unparsable JSON) throws whatever its
    // status.
    if (!reply.json.isObject())
        throw ApiException::unknown();
    const QJsonObject object = reply.json.toObject();
    // For example, 200 with {"success":false} is returned, while 200 with {} throws
    // fromStatus(200, undefined).
    if (reply.status >= 200 && reply.status <= 299 && object.value(QLatin1String("success")).isBool())
        co_return object;
    throw ApiException::fromStatus(reply.status, object.value(QLatin1String("detail")));
}

QCoro::Task<HttpRequest> ApiClient::interceptRequest(HttpRequest request)
{
    // On a retry the header was set by _retry from the store, so the stored-token mark it set
    // stays.
    if (request.hasHeader("Authorization")) {
        // A caller's own token (the marketer's) is left alone; only the retry marks the stored token.
        if (!request.isRetry)
            request.usesStoredToken = false;
        co_return request;
    }
    // The flag is cleared first, so it is true only when attachStoredToken actually attaches a
    // token.
    request.usesStoredToken = false;
    std::optional<QString> token;
    try {
        token = co_await storage()->read(SecureStorage::kAccessTokenKey);
    } catch (const StorageException &e) {
        // The storage failure becomes an ApiException, so callers catch one exception type.
        throw storeUnavailable(e.message());
    }
    attachStoredToken(request, token);
    co_return request;
}

QCoro::Task<HttpReply> ApiClient::interceptReply(HttpReply reply)
{
    const HttpRequest &request = reply.request;
    // 401s on exempt paths and on requests with no stored token are never handled here.
    if (reply.status != 401 || isExemptPath(request.path) || !request.usesStoredToken)
        co_return reply;

    // The client may be deleted while the refresh awaits; after that no member is touched.
    QPointer<ApiClient> self(this);
    const auto code = _errorCode(reply.json);
    if (code && isSessionEnded(*code)) {
        co_await _forceLogout(_errorMessage(reply.json).value_or(kSessionEndedMessage));
        co_return reply;
    }
    // A retry that is refused again is passed on: one refresh per request, never a loop.
    if (request.isRetry)
        co_return reply;

    const RefreshResult refresh = co_await _tryRefresh();
    if (!self)
        co_return reply;
    switch (refresh.outcome) {
    case RefreshOutcome::Refreshed:
        try {
            // The retried reply passes through interceptReply again. Because isRetry is set, a
            // second 401 is returned as is.
            co_return co_await _retry(request);
        } catch (const ApiException &) {
        } catch (const StorageException &) {
        }
        // If the retry throws, the original 401 is returned instead.
        co_return reply;
    // Failed also covers the default result: no refresh token, the client deleted, an exception,
    // or a refusal.
    case RefreshOutcome::Failed:
        co_await _forceLogout(kSessionEndedMessage);
        co_return reply;
    case RefreshOutcome::Unreachable:
        co_return reply; // the sign-in stays; the next request refreshes again
    case RefreshOutcome::StoreUnavailable:
        break;
    }
    throw storeUnavailable(refresh.storeFailure);
}

QCoro::Task<ApiClient::RefreshResult> ApiClient::_tryRefresh()
{
    // Joins a refresh already in flight, so concurrent 401s send one refresh request.
    std::shared_ptr<RefreshFlight> flight = m_refresh;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        m_refresh = flight;
        auto running = _runRefresh(flight); // finishes on its own; may complete before this returns
        Q_UNUSED(running);
    }
    // A named awaiter: it must outlive the suspension (GCC 12 ends temporaries in co_await too early).
    FlightAwaiter awaiter{flight};
    // If _runRefresh finished synchronously, flight->done is already true and await_ready skips
    // the suspension.
    co_return co_await awaiter;
}

QCoro::Task<> ApiClient::_runRefresh(std::shared_ptr<RefreshFlight> flight)
{
    QPointer<ApiClient> self(this);
    RefreshResult result;
    try {
        result = co_await _doRefresh();
    } catch (...) {
        result = {};
    }
    // Cleared before any waiter resumes: a 401 after completion starts a new refresh.
    if (self && m_refresh == flight)
        m_refresh.reset();
    flight->done = true;
    flight->result = std::move(result);
    // The list is moved out before resuming, so resumed coroutines cannot change the vector being
    // walked.
    const auto waiters = std::exchange(flight->waiters, {});
    for (auto waiter : waiters)
        waiter.resume();
}

QCoro::Task<ApiClient::RefreshResult> ApiClient::_doRefresh()
{
    QPointer<ApiClient> self(this);
    std::optional<QString> refreshToken;
    try {
        refreshToken = co_await storage()->read(SecureStorage::kRefreshTokenKey);
    } catch (const StorageException &e) {
        co_return RefreshResult{RefreshOutcome::StoreUnavailable, e.message()};
    }
    if (!self || !refreshToken || refreshToken->isEmpty())
        co_return RefreshResult{};

    HttpRequest request;
    request.method = "POST";
    request.path = kRefreshPath;
    request.body = QJsonObject{{QStringLiteral("refresh_token"), *refreshToken}};
    HttpReply reply;
    try {
        // m_refreshHttp has no interceptor, so a 401 on the refresh itself never re-enters
        // interceptReply.
        reply = co_await m_refreshHttp->send(std::move(request));
    } catch (...) {
        co_return RefreshResult{RefreshOutcome::Unreachable};
    }
    if (!self)
        co_return RefreshResult{};
    // A 503 keeps the sign-in, while a 400 or 401 falls through to Failed.
    if (reply.status >= 500)
        co_return RefreshResult{RefreshOutcome::Unreachable};

    const QJsonObject body = reply.json.toObject();
    const QJsonValue accessToken = body.value(QLatin1String("access_token"));
    // Unlike _request, success must be exactly true and the status exactly 200. Only access_token
    // is stored, and the stored refresh token is left unchanged.
    if (reply.status == 200 && reply.json.isObject() && body.value(QLatin1String("success")) == QJsonValue(true)
        && accessToken.isString()) {
        try {
            co_await storage()->write(SecureStorage::kAccessTokenKey, accessToken.toString());
        } catch (const StorageException &e) {
            co_return RefreshResult{RefreshOutcome::StoreUnavailable, e.message()};
        }
        co_return RefreshResult{RefreshOutcome::Refreshed};
    }
    const auto code = _errorCode(reply.json);
    if (code && isSessionEnded(*code))
        co_await _forceLogout(_errorMessage(reply.json).value_or(kSessionEndedMessage));
    co_return RefreshResult{};
}

QCoro::Task<HttpReply> ApiClient::_retry(HttpRequest request)
{
    QPointer<ApiClient> self(this);
    // A StorageException thrown here propagates, and interceptReply catches it.
    const std::optional<QString> token = co_await storage()->read(SecureStorage::kAccessTokenKey);
    if (!self)
        throw ApiException::fromTransport(QStringLiteral("Request cancelled: the client was closed"));
    request.isRetry = true;
    attachStoredToken(request, token);
    co_return co_await m_http->send(std::move(request));
}

QCoro::Task<> ApiClient::_forceLogout(QString message)
{
    // Further logouts are dropped until the suppression timer clears the flag.
    if (m_forcedLogoutActive)
        co_return;
    m_forcedLogoutActive = true;
    const quint64 generation = ++m_forcedLogoutGeneration;
    QPointer<ApiClient> self(this);
    try {
        co_await storage()->clearAuth();
    } catch (const StorageException &e) {
        // The server has ended the session either way; the sign-in state still goes to the login screen.
        qCWarning(lcHttp).noquote() << "[ApiClient] Could not clear the stored sign-in:" << e.message();
    }
    // If the client was deleted while clearing storage, no signal is emitted.
    if (!self)
        co_return;
    Q_EMIT forcedLogout(message);
    // With this as the timer's context, the timer cannot fire after the client is deleted. The
    // generation check stops a stale timer left over from before configureForTesting from clearing
    // the flag of a later logout.
    QTimer::singleShot(m_config.forcedLogoutSuppression, this, [this, generation] {
        if (generation == m_forcedLogoutGeneration)
            m_forcedLogoutActive = false;
    });
}

} // namespace tuvek
