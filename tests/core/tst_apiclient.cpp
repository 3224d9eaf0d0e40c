/*
 * Drives ApiClient against a ScriptedServer and an in-memory secure store to pin down its token
 * refresh, forced logout and reply parsing. init() builds a fresh server, a store holding a
 * candidate sign-in (access token, refresh token, user) beside separate marketer tokens, and a
 * client whose forcedLogout messages collect in m_logouts. cleanup() answers any held request,
 * then drops client, store and server in that order. Each test swaps m_server->handler to script
 * the service, runs requests through failureOf or await, and then checks what reached the server,
 * what the store still holds and which logout messages were signalled.
 */
#include "ScriptedServer.h"

#include "core/ApiClient.h"
#include "core/ApiException.h"
#include "core/MemorySecureStorage.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "support/ApiFailure.h"
#include "support/Await.h"

#include <QCoroTask>

using namespace std::chrono_literals;
using tuvek::ApiClient;
using tuvek::ApiException;
using tuvek::HttpRequest;
using tuvek::MemorySecureStorage;
using tuvek::test::failureOf;
using tuvek::test::ScriptedServer;

// Registers Answer with the meta-type system so it can serve as a QTest data column, as in
// failedRefreshLogsOutOnceForABurst_data and replyEnvelope_data.
Q_DECLARE_METATYPE(ScriptedServer::Answer)

namespace {

// Every scripted handler branches on this path to tell the client's token refresh apart from
// ordinary calls.
const QString kRefresh = QStringLiteral("/app/v1/auth/refresh");
// The logout message expected whenever the sign-in ends without a session-ended answer carrying
// its own words: a refused or malformed refresh, a missing refresh token, or session_invalid with
// no text.
const QString kEnded = QStringLiteral("Your session has ended. Please log in again.");

} // namespace

// Runs the request and fails the test function when it throws.
#define VERIFY_OK(...)                                                                                      \
    do {                                                                                                    \
        const auto failure_ = failureOf(__VA_ARGS__);                                                       \
        QVERIFY2(!failure_, failure_ ? qPrintable(failure_->toString()) : "");                              \
    } while (false)

class ApiClientTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // Slots ending in _data fill the QTest rows that the slot of the same name then runs once per
    // row.
    void concurrentExpiredTokensShareOneRefresh();
    void sessionEndedLogsOutWithoutRefresh_data();
    void sessionEndedLogsOutWithoutRefresh();
    void failedRefreshLogsOutOnceForABurst_data();
    void failedRefreshLogsOutOnceForABurst();
    void unreachableRefreshKeepsTheSignIn_data();
    void unreachableRefreshKeepsTheSignIn();
    void forcedLogoutIsSignalledAgainAfterTheQuietTime();
    void retryRefusedAgainEndsWithoutLoop();
    void replayRefusedAsReplacedEndsTheSignIn();
    void exemptPathsNeverRefresh_data();
    void exemptPathsNeverRefresh();
    void withoutStoredTokenNoAuthorizationIsSent();
    void ownAuthorizationIsNeverRefreshedOrReplaced_data();
    void ownAuthorizationIsNeverRefreshedOrReplaced();
    void replyEnvelope_data();
    void replyEnvelope();
    void requestDetailsReachTheServer();
    void transportFailures_data();
    void transportFailures();
    void unavailableStoreFailsClearly();
    void storeFailureDuringRefreshKeepsTheSignIn_data();
    void storeFailureDuringRefreshKeepsTheSignIn();
    void processWideInstanceFollowsTestConfiguration();

private:
    // suppression is the quiet time after a forced logout during which a further one is not
    // signalled again; the 2000ms default outlasts every test but
    // forcedLogoutIsSignalledAgainAfterTheQuietTime.
    ApiClient::Config config(std::chrono::milliseconds suppression = 2000ms) const;
    // The default server: the refresh hands out "new-access"; other paths accept only "Bearer new-access".
    void serveWithExpiringToken();
    QList<ScriptedServer::Seen> requestsExceptRefresh() const;

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<MemorySecureStorage> m_store;
    std::unique_ptr<ApiClient> m_api;
    // forcedLogout messages in the order they were emitted; tests compare it whole to prove
    // exactly one message per burst.
    QStringList m_logouts;
};

ApiClient::Config ApiClientTest::config(std::chrono::milliseconds suppression) const
{
    ApiClient::Config c;
    c.baseUrl = m_server->baseUrl();
    // Five seconds comfortably covers a loopback reply; only transportFailures shortens the
    // receive time-out to provoke a time-out.
    c.connectTimeout = 5s;
    c.receiveTimeout = 5s;
    c.forcedLogoutSuppression = suppression;
    // The store is passed as a raw pointer, which is why cleanup resets m_api before m_store.
    c.storage = m_store.get();
    return c;
}

void ApiClientTest::init()
{
    m_server = std::make_unique<ScriptedServer>();
    m_store = std::make_unique<MemorySecureStorage>();
    // The marketer tokens sit in the same store so tests can check that ending the candidate's
    // sign-in leaves them alone.
    m_store->values = {{"access_token", "old-access"},
                       {"refresh_token", "refresh-1"},
                       {"user_json", R"({"id":7})"},
                       {"marketer_access_token", "m-access"},
                       {"marketer_refresh_token", "m-refresh"}};
    // The client is built only after the store is filled and the server is listening, since
    // config() reads the server's base URL.
    m_api = std::make_unique<ApiClient>(config());
    m_logouts.clear();
    connect(m_api.get(), &ApiClient::forcedLogout, this, [this](const QString &m) { m_logouts.append(m); });
}

void ApiClientTest::cleanup()
{
    // Answers any request a test left held, so no responder is still open when the server goes
    // away.
    if (m_server)
        m_server->release(ScriptedServer::json(200, {{"success", true}}));
    m_api.reset();
    m_store.reset();
    m_server.reset();
}

void ApiClientTest::serveWithExpiringToken()
{
    // Any token other than new-access, including the stored old-access, gets 401 token_expired, so
    // each request fails once, refreshes and succeeds on replay; the success body echoes the path
    // to show which call was answered.
    m_server->handler = [](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        if (seen.path == kRefresh)
            return ScriptedServer::json(200, {{"success", true}, {"access_token", "new-access"}});
        if (seen.header("Authorization") == "Bearer new-access")
            return ScriptedServer::json(200, {{"success", true}, {"path", seen.path}});
        return ScriptedServer::failure(401, "token_expired", "Token expired.");
    };
}

QList<ScriptedServer::Seen> ApiClientTest::requestsExceptRefresh() const
{
    // Keeps arrival order, so index 0 is the first non-refresh request the server saw.
    QList<ScriptedServer::Seen> out;
    for (const auto &s : m_server->requests) {
        if (s.path != kRefresh)
            out.append(s);
    }
    return out;
}

void ApiClientTest::concurrentExpiredTokensShareOneRefresh()
{
    serveWithExpiringToken();
    // The expiring-token handler is copied out and captured by value, since the assignment below
    // replaces m_server->handler.
    auto normal = m_server->handler;
    // The refresh is held until all three 401s wait for it.
    m_server->handler = [normal](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        if (seen.path == kRefresh)
            return std::nullopt;
        return normal(seen);
    };

    const QJsonObject syncBody{{"session_id", "s1"}, {"answers", QJsonArray{1, 2}}};
    auto a = m_api->get(QStringLiteral("/app/v1/auth/me"));
    auto b = m_api->get(QStringLiteral("/app/v1/results"), QUrlQuery{{"page", "2"}});
    auto c = m_api->post(QStringLiteral("/app/v1/practice/sync"), syncBody, {{"X-Demo-Session", "guest-1"}});
    // refreshWaitersForTesting counts requests parked behind the pending refresh; reaching 3
    // proves all three 401s joined one refresh instead of each starting its own.
    QTRY_COMPARE(m_api->refreshWaitersForTesting(), 3);
    QTRY_COMPARE(m_server->held(), 1);
    // Only one refresh went out even though three requests were refused.
    QCOMPARE(m_server->requestsTo(kRefresh).size(), 1);
    // Releasing the single held refresh hands new-access to all three waiters at once.
    m_server->release(ScriptedServer::json(200, {{"success", true}, {"access_token", "new-access"}}));

    QJsonObject ra, rb, rc;
    // The second argument receives the reply body when the request succeeds.
    VERIFY_OK(std::move(a), &ra);
    VERIFY_OK(std::move(b), &rb);
    VERIFY_OK(std::move(c), &rc);
    QCOMPARE(ra.value("path").toString(), QStringLiteral("/app/v1/auth/me"));
    QCOMPARE(rc.value("path").toString(), QStringLiteral("/app/v1/practice/sync"));

    const auto refreshes = m_server->requestsTo(kRefresh);
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes[0].method, QByteArray("POST"));
    QCOMPARE(refreshes[0].json(), QJsonObject({{"refresh_token", "refresh-1"}}));
    QVERIFY(!refreshes[0].hasHeader("Authorization"));        // no interceptors on the refresh client
    QVERIFY(refreshes[0].header("Accept") != "application/json"); // and no default header

    const auto others = requestsExceptRefresh();
    // Six requests: the three first attempts, all sent with old-access before the refresh
    // finished, then three replays with new-access, hence the split at index 3.
    QCOMPARE(others.size(), 6);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(others[i].header("Authorization"), QByteArray("Bearer old-access"));
    for (int i = 3; i < 6; ++i)
        QCOMPARE(others[i].header("Authorization"), QByteArray("Bearer new-access"));
    const auto syncs = m_server->requestsTo(QStringLiteral("/app/v1/practice/sync"));
    QCOMPARE(syncs.size(), 2);
    // syncs[1] is the replay; it must carry the original JSON body and the caller's own header,
    // not just the path.
    QCOMPARE(syncs[1].json(), syncBody);
    QCOMPARE(syncs[1].header("X-Demo-Session"), QByteArray("guest-1"));
    // The replayed GET keeps its query string; index 1 is again the replay.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/app/v1/results"))[1].encodedQuery, QStringLiteral("page=2"));

    // Only the access token changes: the refresh reply named no refresh token, so refresh-1 stays,
    // and the user record is untouched.
    QCOMPARE(m_store->values.value("access_token"), QStringLiteral("new-access"));
    QCOMPARE(m_store->values.value("refresh_token"), QStringLiteral("refresh-1"));
    QCOMPARE(m_store->values.value("user_json"), QStringLiteral(R"({"id":7})"));
    QVERIFY(m_logouts.isEmpty());
    // Once the refresh is settled no request is still parked.
    QCOMPARE(m_api->refreshWaitersForTesting(), 0);
}

void ApiClientTest::sessionEndedLogsOutWithoutRefresh_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("serverMessage");
    // shown is the forcedLogout message: the service's text when it sent one, kEnded otherwise.
    QTest::addColumn<QString>("shown");
    QTest::newRow("replaced, with text") << "session_replaced" << "You signed in on another device." << "You signed in on another device.";
    QTest::newRow("invalid, without text") << "session_invalid" << QString() << kEnded;
}

void ApiClientTest::sessionEndedLogsOutWithoutRefresh()
{
    QFETCH(QString, code);
    QFETCH(QString, serverMessage);
    QFETCH(QString, shown);
    m_server->handler = [&](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        if (seen.path == kRefresh)
            return ScriptedServer::json(200, {{"success", true}, {"access_token", "new-access"}});
        // Every ordinary request is refused with a session-ended code, while the refresh would
        // succeed; the test checks the client never uses it.
        return ScriptedServer::failure(401, code, serverMessage);
    };

    auto a = m_api->get(QStringLiteral("/app/v1/auth/me"));
    auto b = m_api->get(QStringLiteral("/app/v1/practice/current"));
    auto c = m_api->get(QStringLiteral("/app/v1/catalog/meta"));
    for (auto *t : {&a, &b, &c}) {
        const auto failure = failureOf(std::move(*t));
        QVERIFY(failure);
        QCOMPARE(failure->code(), code);
        // The request's own error falls back to a session-expired sentence when the service gave
        // no text; that fallback differs from the kEnded logout message.
        QCOMPARE(failure->message(), serverMessage.isEmpty() ? QStringLiteral("Session expired. Please log in again.") : serverMessage);
    }
    // A session-ended code is final: no refresh is tried and none of the three requests is
    // replayed, so exactly three requests reach the server.
    QCOMPARE(m_server->requestsTo(kRefresh).size(), 0);
    QCOMPARE(m_server->requests.size(), 3);
    // Three refused requests produce a single logout message.
    QCOMPARE(m_logouts, QStringList{shown});
    // The candidate's access token, refresh token and user record are removed; the marketer tokens
    // below survive.
    QVERIFY(!m_store->values.contains("access_token"));
    QVERIFY(!m_store->values.contains("refresh_token"));
    QVERIFY(!m_store->values.contains("user_json"));
    QCOMPARE(m_store->values.value("marketer_access_token"), QStringLiteral("m-access"));
    QCOMPARE(m_store->values.value("marketer_refresh_token"), QStringLiteral("m-refresh"));
}

void ApiClientTest::failedRefreshLogsOutOnceForABurst_data()
{
    QTest::addColumn<bool>("haveRefreshToken");
    QTest::addColumn<ScriptedServer::Answer>("refreshAnswer");
    QTest::addColumn<QString>("shown");
    // refreshes is the number of refresh calls expected; it is 0 when no refresh token is stored,
    // since the client then cannot ask.
    QTest::addColumn<int>("refreshes");

    QTest::newRow("refresh refused") << true << ScriptedServer::failure(401, "refresh_expired", "Expired.") << kEnded << 1;
    // A 201 counts as a failed refresh even though the body carries a token.
    QTest::newRow("refresh answered 201")
        << true << ScriptedServer::json(201, {{"success", true}, {"access_token", "new-access"}}) << kEnded << 1;
    // An access_token that is a number, not text, is treated as no token.
    QTest::newRow("refresh without token text")
        << true << ScriptedServer::json(200, {{"success", true}, {"access_token", 5}}) << kEnded << 1;
    QTest::newRow("refresh not JSON")
        << true << ScriptedServer::Answer{200, "<html>oops</html>", "text/html"} << kEnded << 1;
    // A refresh refused as session_invalid with text shows the service's words instead of kEnded.
    QTest::newRow("refresh says session ended")
        << true << ScriptedServer::failure(401, "session_invalid", "Signed out by the service.")
        << "Signed out by the service." << 1;
    // The Answer is never sent: with no refresh token no refresh request goes out.
    QTest::newRow("no refresh token") << false << ScriptedServer::Answer{} << kEnded << 0;
}

void ApiClientTest::failedRefreshLogsOutOnceForABurst()
{
    QFETCH(bool, haveRefreshToken);
    QFETCH(ScriptedServer::Answer, refreshAnswer);
    QFETCH(QString, shown);
    QFETCH(int, refreshes);
    if (!haveRefreshToken)
        m_store->values.remove("refresh_token");
    m_server->handler = [&](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        if (seen.path == kRefresh)
            return refreshAnswer;
        return ScriptedServer::failure(401, "token_expired", "Token expired.");
    };

    // All four requests are started before any is awaited, so they fail together as one burst.
    std::vector<QCoro::Task<QJsonObject>> burst;
    for (const char *path : {"/app/v1/auth/me", "/app/v1/results", "/app/v1/documents", "/app/v1/practice/current"})
        burst.push_back(m_api->get(QString::fromLatin1(path)));
    for (auto &t : burst) {
        const auto failure = failureOf(std::move(t));
        QVERIFY(failure);
        // Each caller sees its own original 401, not the refresh's failure.
        QCOMPARE(failure->code(), QStringLiteral("token_expired"));
        QCOMPARE(failure->message(), QStringLiteral("Token expired."));
    }
    // One message for the whole burst, whichever way the refresh failed.
    QCOMPARE(m_logouts, QStringList{shown});
    QCOMPARE(m_server->requestsTo(kRefresh).size(), refreshes);
    QCOMPARE(requestsExceptRefresh().size(), 4); // nothing retried
    QVERIFY(!m_store->values.contains("access_token"));
    QVERIFY(!m_store->values.contains("refresh_token"));
    QVERIFY(!m_store->values.contains("user_json"));
    QCOMPARE(m_store->values.value("marketer_access_token"), QStringLiteral("m-access"));
    QCOMPARE(m_store->values.value("marketer_refresh_token"), QStringLiteral("m-refresh"));

    // Another failure inside the quiet time adds no second message.
    m_store->values.insert("access_token", "old-access");
    // The reinserted token lets this request go out authorized and fail the same way; it falls
    // within the default 2000ms quiet time, so m_logouts stays at one.
    QVERIFY(failureOf(m_api->get(QStringLiteral("/app/v1/auth/me"))));
    QCOMPARE(m_logouts.size(), 1);
}

void ApiClientTest::unreachableRefreshKeepsTheSignIn_data()
{
    QTest::addColumn<int>("status");
    // Only server-side failures are listed; a refused 401 refresh is covered by
    // failedRefreshLogsOutOnceForABurst instead.
    QTest::newRow("refresh answered 503") << 503;
    QTest::newRow("refresh answered 500") << 500;
    QTest::newRow("refresh answered 502") << 502;
}

// A refresh that never reached the service (a dropped connection, a time-out, a failing server) says
// nothing about the sign-in: it is kept, the 401 is passed on, and the next request refreshes again.
void ApiClientTest::unreachableRefreshKeepsTheSignIn()
{
    QFETCH(int, status);
    m_api = std::make_unique<ApiClient>(config());
    // The connection made in init went away with the old client, so it is made again for the new
    // one.
    connect(m_api.get(), &ApiClient::forcedLogout, this, [this](const QString &m) { m_logouts.append(m); });
    // The handler reads this flag by reference; setting it makes the next refresh succeed.
    bool serviceBack = false;
    m_server->handler = [&](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        if (seen.path == kRefresh) {
            if (serviceBack)
                return ScriptedServer::json(200, {{"success", true}, {"access_token", "new-access"}});
            return ScriptedServer::failure(status, "service_unavailable", "Unavailable.");
        }
        if (seen.header("Authorization") == "Bearer new-access")
            return ScriptedServer::json(200, {{"success", true}});
        return ScriptedServer::failure(401, "token_expired", "Token expired.");
    };

    // The refresh gets a 5xx here, so the request fails with its own token_expired code.
    const auto failure = failureOf(m_api->get(QStringLiteral("/app/v1/auth/me")));
    QVERIFY(failure);
    QCOMPARE(failure->code(), QStringLiteral("token_expired"));
    QVERIFY(m_logouts.isEmpty());
    // Both tokens remain: a failed refresh of this kind clears nothing.
    QCOMPARE(m_store->values.value("refresh_token"), QStringLiteral("refresh-1"));
    QVERIFY(m_store->values.contains("access_token"));

    serviceBack = true;
    const QJsonObject reply = tuvek::test::await(m_api->get(QStringLiteral("/app/v1/auth/me")));
    QCOMPARE(reply.value("success"), QJsonValue(true));
    QCOMPARE(m_store->values.value("access_token"), QStringLiteral("new-access"));
    // Two refreshes, one per call: the earlier failed refresh does not stop the second call from
    // trying again.
    QCOMPARE(m_server->requestsTo(kRefresh).size(), 2);
    QVERIFY(m_logouts.isEmpty());
}

void ApiClientTest::forcedLogoutIsSignalledAgainAfterTheQuietTime()
{
    // A 150ms quiet time, short enough that the 400ms wait below outlasts it.
    m_api = std::make_unique<ApiClient>(config(150ms));
    connect(m_api.get(), &ApiClient::forcedLogout, this, [this](const QString &m) { m_logouts.append(m); });
    m_server->handler = [](const ScriptedServer::Seen &) -> std::optional<ScriptedServer::Answer> {
        return ScriptedServer::failure(401, "session_replaced", "Elsewhere.");
    };
    QVERIFY(failureOf(m_api->get(QStringLiteral("/app/v1/auth/me"))));
    QCOMPARE(m_logouts.size(), 1);
    QTest::qWait(400);
    // The first logout removed the stored access token, so a fresh one stands for a second sign-in
    // that the service then ends the same way.
    m_store->values.insert("access_token", "second-login");
    QVERIFY(failureOf(m_api->get(QStringLiteral("/app/v1/auth/me"))));
    // Both logouts are signalled because the second falls after the quiet time ran out.
    QCOMPARE(m_logouts, (QStringList{"Elsewhere.", "Elsewhere."}));
}

void ApiClientTest::retryRefusedAgainEndsWithoutLoop()
{
    // The refresh always succeeds yet every request, replays included, is refused as
    // token_expired.
    m_server->handler = [](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        if (seen.path == kRefresh)
            return ScriptedServer::json(200, {{"success", true}, {"access_token", "new-access"}});
        return ScriptedServer::failure(401, "token_expired", "Token expired.");
    };
    // Bounded: a client that refreshed and replayed for ever would fail here, in seconds.
    std::optional<ApiException> failure;
    bool done = false;
    // State comes in as parameters, not captures: parameters are copied into the coroutine frame,
    // so the task does not depend on the lambda object living on.
    auto request = [](ApiClient *api, std::optional<ApiException> *out, bool *finished) -> QCoro::Task<> {
        try {
            (void)co_await api->get(QStringLiteral("/app/v1/auth/me"));
        } catch (const ApiException &e) {
            *out = e;
        }
        *finished = true;
    };
    // Holding the task keeps the coroutine alive while QTRY spins the event loop.
    auto running = request(m_api.get(), &failure, &done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 3000);
    QVERIFY(failure);
    QCOMPARE(failure->code(), QStringLiteral("token_expired"));
    QTest::qWait(100); // room for any stray follow-up request
    // One refresh and one replay: the original call, its replay with new-access and the refresh
    // make three requests in all.
    QCOMPARE(m_server->requestsTo(kRefresh).size(), 1);
    const auto me = m_server->requestsTo(QStringLiteral("/app/v1/auth/me"));
    QCOMPARE(me.size(), 2);
    QCOMPARE(me[1].header("Authorization"), QByteArray("Bearer new-access"));
    QCOMPARE(m_server->requests.size(), 3);
    QVERIFY(m_logouts.isEmpty());
}

// The request replayed after a successful refresh is answered 401 "session_replaced": the sign-in ends
// with the service's words, as when the first answer says so.
void ApiClientTest::replayRefusedAsReplacedEndsTheSignIn()
{
    const QString words = QStringLiteral("Your account was signed in on another device.");
    // Only the replay, sent with new-access, is refused as session_replaced; the first attempt
    // gets token_expired and triggers the refresh.
    m_server->handler = [&](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        if (seen.path == kRefresh)
            return ScriptedServer::json(200, {{"success", true}, {"access_token", "new-access"}});
        if (seen.header("Authorization") == "Bearer new-access")
            return ScriptedServer::failure(401, "session_replaced", words);
        return ScriptedServer::failure(401, "token_expired", "Token expired.");
    };
    const auto failure = failureOf(m_api->get(QStringLiteral("/app/v1/practice/current")));
    QVERIFY(failure);
    QCOMPARE(failure->code(), QStringLiteral("session_replaced"));
    QCOMPARE(failure->message(), words);
    // One refresh and one replay; the replay's session-ended code ends the sign-in rather than
    // starting another refresh.
    QCOMPARE(m_server->requestsTo(kRefresh).size(), 1);
    QCOMPARE(m_server->requestsTo(QStringLiteral("/app/v1/practice/current")).size(), 2);
    // The logout message is the service's own text, as when the first answer says the session
    // ended.
    QCOMPARE(m_logouts, QStringList{words});
    QVERIFY(!m_store->values.contains("access_token"));
    QVERIFY(!m_store->values.contains("refresh_token"));
    QVERIFY(!m_store->values.contains("user_json"));
}

void ApiClientTest::exemptPathsNeverRefresh_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withDetail");
    QTest::newRow("login") << "/app/v1/auth/login" << true;
    QTest::newRow("login, no detail") << "/app/v1/auth/login" << false;
    QTest::newRow("refresh") << "/app/v1/auth/refresh" << true;
    QTest::newRow("logout") << "/app/v1/auth/logout" << true;
    QTest::newRow("complete signup") << "/app/v1/registration/complete-signup" << true;
    // A path below complete-signup is exempt too, not only the exact path.
    QTest::newRow("below complete signup") << "/app/v1/registration/complete-signup/verify" << true;
}

void ApiClientTest::exemptPathsNeverRefresh()
{
    QFETCH(QString, path);
    QFETCH(bool, withDetail);
    // Every request is refused with 401 whatever its path.
    m_server->handler = [&](const ScriptedServer::Seen &) -> std::optional<ScriptedServer::Answer> {
        if (!withDetail)
            return ScriptedServer::json(401, {{"success", false}});
        return ScriptedServer::failure(401, "bad_credentials", "Wrong phone number or password.");
    };
    const auto failure = failureOf(m_api->post(path, {{"phone", "08030000000"}, {"password", "pw"}}));
    QVERIFY(failure);
    // Without detail the code falls back to http_ plus the status and the message to the
    // session-expired sentence.
    QCOMPARE(failure->code(), withDetail ? QStringLiteral("bad_credentials") : QStringLiteral("http_401"));
    QCOMPARE(failure->message(),
             withDetail ? QStringLiteral("Wrong phone number or password.") : QStringLiteral("Session expired. Please log in again."));
    // A single request: no refresh and no replay for an exempt path.
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(m_logouts.isEmpty());
    // Neither token is touched and no logout is signalled, though the answer was 401.
    QCOMPARE(m_store->values.value("access_token"), QStringLiteral("old-access"));
    QCOMPARE(m_store->values.value("refresh_token"), QStringLiteral("refresh-1"));
}

void ApiClientTest::withoutStoredTokenNoAuthorizationIsSent()
{
    m_store->values.remove("access_token");
    m_server->handler = [](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        if (seen.path == QLatin1String("/app/v1/version"))
            return ScriptedServer::json(200, {{"success", true}, {"min_version", "1.0.0"}});
        // Empty strings make failure() leave detail empty, so the client has only the status to go
        // on.
        return ScriptedServer::failure(401, QString(), QString());
    };
    QJsonObject version;
    VERIFY_OK(m_api->get(QStringLiteral("/app/v1/version")), &version);
    QCOMPARE(version.value("min_version").toString(), QStringLiteral("1.0.0"));
    const auto failure = failureOf(m_api->get(QStringLiteral("/app/v1/auth/me")));
    QVERIFY(failure);
    // With no error text in the reply, the code is built from the status.
    QCOMPARE(failure->code(), QStringLiteral("http_401"));
    // Neither the public version call nor the refused call carries an Authorization header.
    QCOMPARE(m_server->requests.size(), 2);
    for (const auto &s : std::as_const(m_server->requests))
        QVERIFY(!s.hasHeader("Authorization"));
    // A 401 on a request sent without a token signals no logout and keeps the refresh token.
    QVERIFY(m_logouts.isEmpty());
    QCOMPARE(m_store->values.value("refresh_token"), QStringLiteral("refresh-1"));

    // An empty stored token counts as none.
    m_store->values.insert("access_token", QString());
    // The empty stored token is treated as absent: no header, no refresh, no logout.
    QVERIFY(failureOf(m_api->get(QStringLiteral("/app/v1/auth/me"))));
    QVERIFY(!m_server->requests.last().hasHeader("Authorization"));
    QVERIFY(m_logouts.isEmpty());
}

void ApiClientTest::ownAuthorizationIsNeverRefreshedOrReplaced_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("code");
    QTest::newRow("post with own token, expired") << false << "token_expired";
    QTest::newRow("post with own token, session ended") << false << "session_replaced";
    QTest::newRow("raw client with own token, expired") << true << "token_expired";
    QTest::newRow("raw client with own token, session ended") << true << "session_invalid";
}

void ApiClientTest::ownAuthorizationIsNeverRefreshedOrReplaced()
{
    QFETCH(bool, raw);
    QFETCH(QString, code);
    serveWithExpiringToken();
    // The init-capture copies the expiring-token handler before the assignment overwrites it;
    // marketer paths are refused with the row's code, everything else behaves as
    // serveWithExpiringToken.
    m_server->handler = [&, normal = m_server->handler](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        if (seen.path.startsWith(QLatin1String("/app/v1/marketer/")))
            return ScriptedServer::failure(401, code, "Marketer session expired.");
        return normal(seen);
    };

    // A token the caller sets itself, distinct from the candidate's stored old-access.
    const QByteArray own = "Bearer m-access";
    if (raw) {
        HttpRequest request;
        request.path = QStringLiteral("/app/v1/marketer/status");
        request.setHeader("Authorization", own);
        // The raw client returns the 401 as a reply with status and JSON instead of throwing, so
        // the code is read from the body.
        const auto reply = tuvek::test::await(m_api->httpClient()->send(request));
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.json.toObject().value("detail").toObject().value("error").toString(), code);
    } else {
        const auto failure = failureOf(m_api->post(QStringLiteral("/app/v1/marketer/register"), {{"name", "Ade"}},
                                                   {{"Authorization", own}}));
        QVERIFY(failure);
        QCOMPARE(failure->code(), code);
        QCOMPARE(failure->message(), QStringLiteral("Marketer session expired."));
    }
    // Gives any stray refresh or replay time to reach the server before the count below.
    QTest::qWait(50);
    QCOMPARE(m_server->requests.size(), 1);
    // The request went out with the caller's own header unchanged, not the stored token.
    QCOMPARE(m_server->requests[0].header("Authorization"), own);
    QVERIFY(m_logouts.isEmpty());
    QCOMPARE(m_store->values.value("access_token"), QStringLiteral("old-access"));
    QCOMPARE(m_store->values.value("refresh_token"), QStringLiteral("refresh-1"));
    QCOMPARE(m_store->values.value("user_json"), QStringLiteral(R"({"id":7})"));

    // The candidate's own requests still refresh and retry as usual afterwards.
    VERIFY_OK(m_api->get(QStringLiteral("/app/v1/auth/me")));
    // Exactly one refresh: the earlier marketer 401 started none.
    QCOMPARE(m_server->requestsTo(kRefresh).size(), 1);
}

void ApiClientTest::replyEnvelope_data()
{
    QTest::addColumn<ScriptedServer::Answer>("answer");
    // When code is empty the row expects success and the whole reply body returned as it came.
    QTest::addColumn<QString>("code"); // empty: the body is returned
    QTest::addColumn<QString>("message");

    // A body that is not a JSON object gives "unknown" and the same message whatever the status,
    // 200 included.
    QTest::newRow("500 with HTML") << ScriptedServer::Answer{500, "<html><body>Internal error</body></html>", "text/html"}
                                   << "unknown" << "Unexpected response format";
    QTest::newRow("200 with HTML") << ScriptedServer::Answer{200, "<html></html>", "text/html"} << "unknown"
                                   << "Unexpected response format";
    QTest::newRow("200 with a JSON list") << ScriptedServer::Answer{200, "[1,2]", "application/json"} << "unknown"
                                          << "Unexpected response format";
    QTest::newRow("200 empty body") << ScriptedServer::Answer{200, "", "application/json"} << "unknown"
                                    << "Unexpected response format";
    QTest::newRow("200 success true") << ScriptedServer::json(200, {{"success", true}, {"n", 1}}) << QString() << QString();
    QTest::newRow("201 success true") << ScriptedServer::json(201, {{"success", true}, {"n", 1}}) << QString() << QString();
    // success false on a 200 is still returned as the body, not raised as an error.
    QTest::newRow("200 success false") << ScriptedServer::json(200, {{"success", false}, {"error", "active_session"}, {"message", "Finish it first."}})
                                       << QString() << QString();
    // A success key that is missing or not a boolean turns a 200 into an http_200 failure.
    QTest::newRow("200 without success") << ScriptedServer::json(200, {{"detail", QJsonObject{}}}) << "http_200"
                                         << "Something went wrong.";
    QTest::newRow("200 success as text") << ScriptedServer::json(200, {{"success", "true"}}) << "http_200"
                                         << "Something went wrong.";
    QTest::newRow("404 with error and message") << ScriptedServer::failure(404, "no_pack", "No such pack.") << "no_pack"
                                                << "No such pack.";
    // A plain-text detail becomes the message, with the code built from the status.
    QTest::newRow("422 with text detail") << ScriptedServer::json(422, {{"success", false}, {"detail", "Bad phone."}})
                                          << "http_422" << "Bad phone.";
    // A 503 without detail gets its own message; the 504 row below falls back to the generic one.
    QTest::newRow("503 without detail") << ScriptedServer::json(503, {{"success", false}}) << "http_503"
                                        << "Service temporarily unavailable.";
    QTest::newRow("504 without detail") << ScriptedServer::json(504, {}) << "http_504" << "Something went wrong.";
}

void ApiClientTest::replyEnvelope()
{
    QFETCH(ScriptedServer::Answer, answer);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // The handler captures the row's answer by reference and serves it to every request.
    m_server->handler = [&](const ScriptedServer::Seen &) -> std::optional<ScriptedServer::Answer> { return answer; };
    QJsonObject body;
    const auto failure = failureOf(m_api->get(QStringLiteral("/app/v1/catalog/meta")), &body);
    if (code.isEmpty()) {
        QVERIFY2(!failure, failure ? qPrintable(failure->toString()) : "");
        QCOMPARE(body, QJsonDocument::fromJson(answer.body).object());
    } else {
        QVERIFY(failure);
        QCOMPARE(failure->code(), code);
        QCOMPARE(failure->message(), message);
    }
}

void ApiClientTest::requestDetailsReachTheServer()
{
    m_server->handler = [](const ScriptedServer::Seen &) -> std::optional<ScriptedServer::Answer> {
        return ScriptedServer::json(200, {{"success", true}});
    };
    // Query values with +, /, = and a space check how the client encodes them.
    VERIFY_OK(m_api->get(QStringLiteral("/app/v1/practice/pack"),
                         QUrlQuery{{"demo_session", "k+y/=1"}, {"subject", "Use of English"}}));
    // A POST with no body argument; the server should see an empty JSON object sent as JSON.
    VERIFY_OK(m_api->post(QStringLiteral("/app/v1/auth/logout")));
    const auto &get = m_server->requests[0];
    QCOMPARE(get.method, QByteArray("GET"));
    QCOMPARE(get.header("Accept"), QByteArray("application/json"));
    // The stored token is attached by default, and Accept is set on ordinary calls.
    QCOMPARE(get.header("Authorization"), QByteArray("Bearer old-access"));
    // +, / and = are percent-encoded and the space becomes %20, so the server decodes the values
    // exactly as given.
    QCOMPARE(get.encodedQuery, QStringLiteral("demo_session=k%2By%2F%3D1&subject=Use%20of%20English"));
    const auto &post = m_server->requests[1];
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.path, QStringLiteral("/app/v1/auth/logout"));
    QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(post.json(), QJsonObject());
}

void ApiClientTest::transportFailures_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("code");
    QTest::newRow("connection refused") << true << "network";
    QTest::newRow("server never answers") << false << "timeout";
}

void ApiClientTest::transportFailures()
{
    QFETCH(bool, refused);
    QFETCH(QString, code);
    ApiClient::Config c = config();
    // A 300ms receive time-out keeps the never-answering case short.
    c.receiveTimeout = 300ms;
    if (refused) {
        // Nothing listens at this URL, so the connection is refused and the code is network.
        c.baseUrl = tuvek::test::unreachableBaseUrl();
    } else {
        // Every request is held, so only the receive time-out ends it; cleanup's release answers
        // the held request later.
        m_server->handler = [](const ScriptedServer::Seen &) -> std::optional<ScriptedServer::Answer> { return std::nullopt; };
    }
    // A separate client is built for the changed config, with its own spy on forcedLogout.
    ApiClient api(c);
    QSignalSpy logouts(&api, &ApiClient::forcedLogout);
    const auto failure = failureOf(api.get(QStringLiteral("/app/v1/auth/me")));
    QVERIFY(failure);
    QCOMPARE(failure->code(), code);
    // A transport failure signals no logout and keeps the stored token.
    QCOMPARE(logouts.size(), 0);
    QCOMPARE(m_store->values.value("access_token"), QStringLiteral("old-access"));
}

void ApiClientTest::unavailableStoreFailsClearly()
{
    // With this reason set the store reports itself unavailable, and the reason must show up in
    // the request's error message.
    m_store->unavailableReason = QStringLiteral("The keyring is locked.");
    m_server->handler = [](const ScriptedServer::Seen &) -> std::optional<ScriptedServer::Answer> {
        return ScriptedServer::json(200, {{"success", true}});
    };
    const auto failure = failureOf(m_api->get(QStringLiteral("/app/v1/auth/me")));
    QVERIFY(failure);
    // A store failure surfaces as code unknown, not as an HTTP or session error.
    QCOMPARE(failure->code(), QStringLiteral("unknown"));
    QVERIFY2(failure->message().contains(QLatin1String("The keyring is locked.")), qPrintable(failure->message()));
    QCOMPARE(m_server->requests.size(), 0); // never sent without the token it should carry
}

void ApiClientTest::storeFailureDuringRefreshKeepsTheSignIn_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("refresh token unreadable") << "read refresh_token";
    QTest::newRow("new access token cannot be stored") << "write access_token";
}

void ApiClientTest::storeFailureDuringRefreshKeepsTheSignIn()
{
    QFETCH(QString, failing);
    serveWithExpiringToken();
    // Makes just the named store operation fail, either reading the refresh token or writing the
    // new access token.
    m_store->failingOperations = {failing};
    const auto failure = failureOf(m_api->get(QStringLiteral("/app/v1/auth/me")));
    QVERIFY(failure);
    QCOMPARE(failure->code(), QStringLiteral("unknown"));
    // The message combines a fixed prefix with the store's own refusal text, which names the
    // failed operation.
    QCOMPARE(failure->message(), QStringLiteral("The secure store could not be used: The store refused to %1.").arg(failing));
    QVERIFY(m_logouts.isEmpty()); // a store failure is not an ended session: the sign-in stays
    // Both tokens are as before: the failing read or write changed nothing stored.
    QCOMPARE(m_store->values.value("access_token"), QStringLiteral("old-access"));
    QCOMPARE(m_store->values.value("refresh_token"), QStringLiteral("refresh-1"));
    QCOMPARE(m_server->requestsTo(QStringLiteral("/app/v1/auth/me")).size(), 1); // not retried
}

void ApiClientTest::processWideInstanceFollowsTestConfiguration()
{
    serveWithExpiringToken();
    // Must come before instance(), which then builds the shared client from this config; both
    // calls return the same pointer.
    ApiClient::configureForTesting(config());
    ApiClient *api = ApiClient::instance();
    QCOMPARE(api, ApiClient::instance());
    QCOMPARE(api->httpClient()->baseUrl(), m_server->baseUrl());
    // The 5s receive time-out from config() reads back as 5000ms on the shared client's HTTP
    // client.
    QCOMPARE(api->httpClient()->receiveTimeout(), 5000ms);
    QJsonObject body;
    VERIFY_OK(api->get(QStringLiteral("/app/v1/auth/me")), &body);
    QCOMPARE(body.value("path").toString(), QStringLiteral("/app/v1/auth/me"));
    // One refresh shows the shared instance refreshes and replays like a directly built client.
    QCOMPARE(m_server->requestsTo(kRefresh).size(), 1);
    ApiClient::configureForTesting({}); // the store of this test goes away
}

// Runs the tests with a QCoreApplication event loop and no GUI.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_apiclient.moc"
