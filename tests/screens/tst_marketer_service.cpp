// The marketer's service and session: the decoding of log-in replies and statements, the status outcomes,
// the tokens and message marker on this computer, and the independence of the marketer's session from
// the candidate's sign-in.
#include "tst_marketer_support.h"

#include "core/ApiClient.h"
#include "models/Decode.h"
#include "services/marketer/MarketerInboxService.h"
#include "services/marketer/MarketerService.h"
#include "support/Await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;

namespace {

// Turns JSON text into an object; text that is not a JSON object gives an empty object.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The text a marketer operation failed with, or "" when it did not fail with MarketerPortalException.
template<typename T>
QString portalFailure(QCoro::Task<T> &&task)
{
    // Runs the task to its end, so that a success can be told apart from each kind of failure.
    try {
        await(std::move(task));
    } catch (const MarketerPortalException &e) {
        return e.message();
    } catch (...) {
        // Any other exception, such as a DecodeError, becomes this fixed text, so data rows can
        // expect a decoding failure without naming its message.
        return QStringLiteral("<other failure>");
    }
    // An empty text means the operation succeeded; no row expects an empty failure text, so an
    // empty result never hides a real failure.
    return {};
}

} // namespace

// Tests the marketer service and inbox service without any screens, against a local MarketerServer
// that records each request.
class MarketerServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<MarketerServer> m_server;
    std::unique_ptr<MarketerEnv> m_env;

    // A live reference into the environment's storage, used both to seed tokens and to check what
    // the services wrote or removed.
    QHash<QString, QString> &stored() { return m_env->storage->values; }
    // The inbox service is app-wide, so every test reaches the same instance through this helper.
    MarketerInboxService &inbox() { return MarketerInboxService::instance(); }

private Q_SLOTS:
    // The marker kept by the app-wide inbox service is cleared for every test, so no earlier
    // test's marker or owner carries over.
    void init()
    {
        m_server = std::make_unique<MarketerServer>();
        m_env = std::make_unique<MarketerEnv>(m_server->server.baseUrl());
        inbox().forget();
    }
    // The environment is dropped before the server whose URL it was built with.
    void cleanup()
    {
        m_env.reset();
        m_server.reset();
    }

    // Each row gives a log-in reply's marketer object and either an expected failure or the
    // decoded name and link. Nulls become empty texts, a number given as the name becomes its
    // text, and the id must be a JSON integer while the phone, when present, must be text.
    void loginResultDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        QTest::newRow("full") << QByteArray(j("{'id':3,'name':'Bola','phone_number':'080','telegram_id':null,")
                                            + j("'status_label':'FLM','referral_code':'B1','referral_link':'https://l'}"))
                              << false << "Bola" << "https://l";
        // Null name and link decode to empty texts instead of failing.
        QTest::newRow("nulls give empty texts") << QByteArray(j("{'id':3,'name':null,'referral_link':null}"))
                                                << false << "" << "";
        QTest::newRow("number name in text form") << QByteArray(j("{'id':3,'name':42}")) << false << "42" << "";
        QTest::newRow("id missing") << QByteArray(j("{'name':'Bola'}")) << true << "" << "";
        // The id given as the string 3 fails, so the id is never converted from text.
        QTest::newRow("id not an integer") << QByteArray(j("{'id':'3'}")) << true << "" << "";
        QTest::newRow("phone not a text") << QByteArray(j("{'id':3,'phone_number':80}")) << true << "" << "";
    }
    void loginResultDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, MarketerLoginResult::fromJson(object));
            return;
        }
        const MarketerLoginResult result = MarketerLoginResult::fromJson(object);
        QFETCH(QString, name);
        QFETCH(QString, link);
        // Every successful row carries id 3.
        QCOMPARE(result.id, 3);
        QCOMPARE(result.name, name);
        QCOMPARE(result.referralLink, link);
    }

    // Each row gives a status reply and either an expected failure or the balance, number of
    // recent entries and referral code. Missing or null amounts and lists fall back to zero or
    // empty, and a null code to an empty text. A wrong type anywhere, a missing name, a null
    // status label or a missing statement or marketer object throws DecodeError.
    void statementDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("recentCount");
        QTest::addColumn<QString>("code");
        // A shared marketer object with the code B1, which the rows extend with different
        // statements.
        const QByteArray m = j("'marketer':{'name':'Bola','status_label':'FLM','referral_code':'B1'}");
        QTest::newRow("full") << (j("{") + m + j(",'statement':{'balance':2500.5,'sales_count':3,")
                                  + j("'recent':[{'product':'Pack','amount':500}]}}"))
                              << false << 2500.5 << 1 << "B1";
        // A null balance reads as 0 and a null recent list as no entries.
        QTest::newRow("null and missing amounts give 0")
            << (j("{") + m + j(",'statement':{'balance':null,'recent':null}}")) << false << 0.0 << 0 << "B1";
        QTest::newRow("empty statement") << (j("{") + m + j(",'statement':{}}")) << false << 0.0 << 0 << "B1";
        QTest::newRow("null code gives empty")
            << QByteArray(j("{'marketer':{'name':'B','status_label':'S','referral_code':null},'statement':{}}"))
            << false << 0.0 << 0 << "";
        // A single entry that is not an object fails the whole statement, even though the entry
        // before it is valid.
        QTest::newRow("recent entry not an object")
            << (j("{") + m + j(",'statement':{'recent':[{'product':'P'},7]}}")) << true << 0.0 << 0 << "";
        QTest::newRow("recent not a list") << (j("{") + m + j(",'statement':{'recent':{}}}")) << true << 0.0 << 0 << "";
        QTest::newRow("balance not a number")
            << (j("{") + m + j(",'statement':{'balance':'10'}}")) << true << 0.0 << 0 << "";
        QTest::newRow("name missing")
            << QByteArray(j("{'marketer':{'status_label':'S'},'statement':{}}")) << true << 0.0 << 0 << "";
        // Unlike the referral code, a null status label is not replaced by an empty text: the
        // statement fails to decode.
        QTest::newRow("status label null")
            << QByteArray(j("{'marketer':{'name':'B','status_label':null},'statement':{}}")) << true << 0.0 << 0 << "";
        QTest::newRow("statement missing") << (j("{") + m + j("}")) << true << 0.0 << 0 << "";
        QTest::newRow("marketer not an object")
            << QByteArray(j("{'marketer':[],'statement':{}}")) << true << 0.0 << 0 << "";
    }
    void statementDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        const QJsonObject reply = QJsonDocument::fromJson(json).object();
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, MarketerStatement::fromReply(reply));
            return;
        }
        // The referral code is taken from the marketer object into the statement.
        const MarketerStatement s = MarketerStatement::fromReply(reply);
        QFETCH(double, balance);
        QFETCH(int, recentCount);
        QFETCH(QString, code);
        QCOMPARE(s.balance, balance);
        QCOMPARE(s.recent.size(), recentCount);
        QCOMPARE(s.referralCode, code);
    }

    // Each row gives the status code and body of the status reply, whether the statement should
    // come back absent, and the portal error text expected instead. A 404 with a JSON object means
    // absent rather than failed, while a 404 or 200 whose body is not an object fails with the
    // unexpected-response text. A reply with success false, or a 500 with an object, fails with
    // the could-not-load text.
    void statusOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("failure");
        QTest::newRow("404 with an object: absent") << 404 << QByteArray(j("{'success':false}")) << true << "";
        QTest::newRow("404 not an object") << 404 << QByteArray("<html>") << false << "Unexpected server response.";
        QTest::newRow("200 not an object") << 200 << QByteArray("[1]") << false << "Unexpected server response.";
        QTest::newRow("success false") << 200 << QByteArray(j("{'success':false}")) << false
                                       << "Could not load statement.";
        QTest::newRow("500 with an object") << 500 << QByteArray(j("{'detail':'boom'}")) << false
                                            << "Could not load statement.";
        QTest::newRow("statement") << 200
                                   << QJsonDocument(statusReply(sampleMarketer(), sampleStatement())).toJson()
                                   << false << "";
    }
    void statusOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, absent);
        QFETCH(QString, failure);
        stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        m_server->replyRaw(kMarketerStatus, body, status);
        MarketerService service;
        // Rows that expect a failure go through portalFailure; the rest await the optional
        // statement directly, so any exception there fails the test.
        if (!failure.isEmpty()) {
            QCOMPARE(portalFailure(service.fetchStatus()), failure);
            return;
        }
        const std::optional<MarketerStatement> statement = await(service.fetchStatus());
        QCOMPARE(statement.has_value(), !absent);
        if (statement)
            QCOMPARE(statement->balance, 2500.5);
    }

    // The environment is swapped for one that cannot reach any server, and the token is stored in
    // that new environment. A transport failure has to arrive as a MarketerPortalException with a
    // non-empty message, not as some other exception.
    void statusTransportFailureCarriesItsMessage()
    {
        m_env = std::make_unique<MarketerEnv>(unreachableBaseUrl());
        stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        MarketerService service;
        const QString text = portalFailure(service.fetchStatus());
        QVERIFY2(!text.isEmpty() && text != QLatin1String("<other failure>"), qPrintable(text));
    }

    // An absent token and an empty token are treated the same way: no session, no statement and no
    // request sent.
    void noOrEmptyTokenMeansNoSessionAndNoRequest_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("absent") << false;
        QTest::newRow("empty") << true;
    }
    void noOrEmptyTokenMeansNoSessionAndNoRequest()
    {
        QFETCH(bool, stored);
        // An empty string is stored on purpose, so that the key is present but empty.
        if (stored)
            this->stored().insert(marketer::kAccessTokenKey, QString());
        MarketerService service;
        QVERIFY(!await(service.hasSession()));
        QVERIFY(!await(service.fetchStatus()).has_value());
        // The server recorded nothing, so neither call made a request.
        QVERIFY(m_server->requests.isEmpty());
    }

    // Log-in stores both tokens from the reply under the marketer keys. It sends the phone and
    // password exactly as passed, so the spaces around the password are kept; trimming happens
    // only in the portal's backend. A session exists afterwards.
    void loginStoresTokensAndSendsTrimmedValuesUnchanged()
    {
        m_server->reply(kMarketerLogin, marketerLoginReply(5));
        MarketerService service;
        const MarketerLoginResult result = await(service.login(QStringLiteral("08090000001"), QStringLiteral(" pw ")));
        QCOMPARE(result.id, 5);
        QCOMPARE(stored().value(marketer::kAccessTokenKey), QStringLiteral("mkt-access"));
        QCOMPARE(stored().value(marketer::kRefreshTokenKey), QStringLiteral("mkt-refresh"));
        const QJsonObject body = m_server->requestsTo(kMarketerLogin).value(0).json();
        QCOMPARE(body, (QJsonObject{{"phone", "08090000001"}, {"password", " pw "}}));
        QVERIFY(await(service.hasSession()));
    }

    // A 403 refusal fails with the message from the reply's detail object and stores no token.
    void loginRefusalCarriesServerMessage()
    {
        m_server->reply(kMarketerLogin,
                        parse(j("{'success':false,'detail':{'error':'bad','message':'Wrong phone or password.'}}")),
                        403);
        MarketerService service;
        QCOMPARE(portalFailure(service.login(QStringLiteral("080"), QStringLiteral("x"))),
                 QStringLiteral("Wrong phone or password."));
        QVERIFY(!stored().contains(marketer::kAccessTokenKey));
    }

    // A failed log-in or registration, whatever the reply, leaves the marketer who is signed in here as
    // they were: their tokens, their message marker and its owner. A 2xx refusal is a refusal, in the
    // server's words.
    void failedSignInTouchesNothingStored_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure"); // the portal error's text; "<other failure>" for a decoding error
        // Every case runs once for the log-in and once for registration, and the row tags are
        // prefixed so that the two can be told apart.
        for (const QString &path : {kMarketerLogin, kMarketerRegister}) {
            const QByteArray tag = path == kMarketerLogin ? "log-in: " : "registration: ";
            // A 2xx reply with success false is still a refusal; its text comes from
            // detail.message, from a top-level message, or from the generic text when the reply
            // gives neither.
            QTest::newRow(tag + "2xx refusal with a detail message")
                << path << QByteArray(j("{'success':false,'detail':{'error':'bad','message':'Wrong phone or password.'}}"))
                << 200 << "Wrong phone or password.";
            QTest::newRow(tag + "2xx refusal with a message")
                << path << QByteArray(j("{'success':false,'message':'Phone already registered.'}")) << 200
                << "Phone already registered.";
            QTest::newRow(tag + "2xx refusal without words")
                << path << QByteArray(j("{'success':false}")) << 200 << "Something went wrong. Please try again.";
            // With an error status, a detail given as plain text becomes the failure text.
            QTest::newRow(tag + "error status") << path << QByteArray(j("{'success':false,'detail':'Too many tries.'}"))
                                                << 429 << "Too many tries.";
            // The rows that accept the sign-in but carry no marketer, a malformed marketer or a
            // token that is not text fail on decoding, so portalFailure reports the fixed
            // other-failure text.
            QTest::newRow(tag + "tokens without the marketer")
                << path << QByteArray(j("{'success':true,'access_token':'t1','refresh_token':'r1'}")) << 200
                << "<other failure>";
            QTest::newRow(tag + "tokens with a malformed marketer")
                << path << QByteArray(j("{'success':true,'access_token':'t1','marketer':{'id':'6'}}")) << 200
                << "<other failure>";
            QTest::newRow(tag + "a token of the wrong type")
                << path << QByteArray(j("{'success':true,'access_token':7,'marketer':{'id':6}}")) << 200
                << "<other failure>";
        }
    }
    // A marketer first logs in with old tokens and marks messages up to 12 as seen. The test then
    // takes a snapshot of the storage and of the marker's owner, makes the second call fail, and
    // checks that the snapshot still matches.
    void failedSignInTouchesNothingStored()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, failure);
        m_server->reply(kMarketerLogin, marketerLoginReply(5, QStringLiteral("old-access"), QStringLiteral("old-refresh")));
        MarketerService service;
        await(service.login(QStringLiteral("080"), QStringLiteral("pw")));
        inbox().markSeen(12);
        const QHash<QString, QString> storedBefore = stored();
        // The marker's owner is kept in preferences, not in the token storage, so it is captured
        // separately.
        const QString ownerBefore = m_env->preferences->getString(MarketerInboxService::kOwnerKey).value_or(QString());

        m_server->replyRaw(path, reply, status);
        const QString got = path == kMarketerLogin
            ? portalFailure(service.login(QStringLiteral("081"), QStringLiteral("pw")))
            : portalFailure(service.registerWithPhone(QStringLiteral("Ada"), QStringLiteral("081"), QStringLiteral("secret1")));
        QCOMPARE(got, failure);
        QCOMPARE(stored(), storedBefore);
        QCOMPARE(inbox().lastSeenId(), 12);
        QCOMPARE(m_env->preferences->getString(MarketerInboxService::kOwnerKey).value_or(QString()), ownerBefore);
        // The owner must have been set by the first log-in; otherwise the equality check above
        // would pass without proving anything.
        QVERIFY(!ownerBefore.isEmpty());
    }

    // Rows cover a referrer not passed, passed as empty, and passed with a hyphen; only the last
    // must reach the request, unchanged.
    void registrationSendsReferrerOnlyWhenGiven_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("referrer");
        QTest::addColumn<bool>("sent");
        QTest::newRow("none") << false << QString() << false;
        QTest::newRow("empty") << true << QString() << false;
        QTest::newRow("with hyphen, as typed") << true << QStringLiteral("0809-000001") << true;
    }
    void registrationSendsReferrerOnlyWhenGiven()
    {
        QFETCH(bool, given);
        QFETCH(QString, referrer);
        QFETCH(bool, sent);
        m_server->reply(kMarketerRegister, marketerLoginReply(9));
        MarketerService service;
        // The optional is nullopt only in the row where no referrer is given at all; an empty text
        // is still passed, and is still not sent.
        await(service.registerWithPhone(QStringLiteral("Ada Obi"), QStringLiteral("080"), QStringLiteral("secret1"),
                                        given ? std::optional(referrer) : std::nullopt));
        const QJsonObject body = m_server->requestsTo(kMarketerRegister).value(0).json();
        QCOMPARE(body.value("name").toString(), QStringLiteral("Ada Obi"));
        QCOMPARE(body.contains("referrer_phone"), sent);
        if (sent)
            QCOMPARE(body.value("referrer_phone").toString(), referrer);
    }

    // A candidate and a marketer signed in on the same computer.
    void marketerRequestsNeverCarryTheCandidatesToken()
    {
        // Candidate tokens sit in the same storage, under their own keys, next to the marketer's.
        stored().insert(QStringLiteral("access_token"), QStringLiteral("cand-access"));
        stored().insert(QStringLiteral("refresh_token"), QStringLiteral("cand-refresh"));
        m_server->reply(kMarketerLogin, marketerLoginReply(5));
        m_server->reply(kMarketerRegister, marketerLoginReply(5));
        m_server->reply(kMarketerStatus, statusReply(sampleMarketer(), sampleStatement()));
        m_server->reply(kMarketerInbox, inboxReply({3, 2}));

        MarketerService service;
        // Log-in, registration, status and two inbox pages are sent one after another, so that the
        // headers of every marketer request can be checked afterwards.
        await(service.login(QStringLiteral("080"), QStringLiteral("pw")));
        await(service.registerWithPhone(QStringLiteral("Ada"), QStringLiteral("080"), QStringLiteral("secret1")));
        QVERIFY(await(service.fetchStatus()).has_value());
        QCOMPARE(await(inbox().fetch()).items.size(), 2);
        // fetch(2) asks for the page older than message 2; the recorded query below shows a limit
        // of 30 and before_id=2.
        QCOMPARE(await(inbox().fetch(2)).items.size(), 2);

        // Log-in and registration send no Authorization header, while status and inbox requests
        // carry a bearer token of the marketer's access token stored by the log-in.
        for (const QString &path : {kMarketerLogin, kMarketerRegister})
            QVERIFY2(!m_server->requestsTo(path).value(0).hasHeader("Authorization"), qPrintable(path));
        for (const QString &path : {kMarketerStatus, kMarketerInbox}) {
            for (const RecordedRequest &r : m_server->requestsTo(path))
                QCOMPARE(r.header("Authorization"), QByteArray("Bearer mkt-access"));
        }
        QCOMPARE(m_server->requestsTo(kMarketerInbox).value(1).encodedQuery, QStringLiteral("limit=30&before_id=2"));
        // None of these requests changed the candidate's stored token.
        QCOMPARE(stored().value(QStringLiteral("access_token")), QStringLiteral("cand-access"));
    }

    // Runs the expiry case for both the status route and the inbox route.
    void expiredMarketerTokenLeavesTheCandidateSignedIn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("status") << kMarketerStatus;
        QTest::newRow("messages") << kMarketerInbox;
    }
    void expiredMarketerTokenLeavesTheCandidateSignedIn()
    {
        QFETCH(QString, path);
        stored().insert(QStringLiteral("access_token"), QStringLiteral("cand-access"));
        stored().insert(QStringLiteral("refresh_token"), QStringLiteral("cand-refresh"));
        stored().insert(QStringLiteral("user_json"), QStringLiteral("{}"));
        stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt-old"));
        stored().insert(marketer::kRefreshTokenKey, QStringLiteral("mkt-old-refresh"));
        // A 401 whose detail error is session_invalid, which the services report as an expired
        // session.
        m_server->reply(path, parse(j("{'success':false,'detail':{'error':'session_invalid','message':'Expired.'}}")),
                        401);
        // A refresh reply for the candidate is prepared so that any refresh attempt would be
        // recorded, and then caught by the check below.
        m_server->reply(kCandidateRefresh, parse(j("{'success':true,'access_token':'cand-new'}")));
        // Records any forced log-out from the shared API client.
        QSignalSpy forced(ApiClient::instance(), &ApiClient::forcedLogout);

        bool expired = false;
        try {
            if (path == kMarketerStatus) {
                MarketerService service;
                await(service.fetchStatus());
            } else {
                await(inbox().fetch());
            }
        } catch (const MarketerPortalException &e) {
            expired = e.sessionExpired();
        }
        QVERIFY(expired);
        // A short wait lets any queued signal or request arrive before the test checks that none
        // did.
        QTest::qWait(50);
        QCOMPARE(forced.size(), 0);
        QVERIFY(m_server->requestsTo(kCandidateRefresh).isEmpty());
        QCOMPARE(m_server->requestsTo(path).size(), 1); // never replayed
        // The candidate's tokens and record survive, while both marketer tokens are removed.
        QCOMPARE(stored().value(QStringLiteral("access_token")), QStringLiteral("cand-access"));
        QCOMPARE(stored().value(QStringLiteral("refresh_token")), QStringLiteral("cand-refresh"));
        QVERIFY(stored().contains(QStringLiteral("user_json")));
        QVERIFY(!stored().contains(marketer::kAccessTokenKey));
        QVERIFY(!stored().contains(marketer::kRefreshTokenKey));
    }

    // Log-out removes the marketer's tokens and resets their marker, leaving the candidate's keys
    // in place. The preference key inbox_last_seen_id, set to 40 here, is not the marketer's
    // marker and keeps its value.
    void logoutRemovesOnlyTheMarketersTokensAndMarker()
    {
        stored().insert(QStringLiteral("access_token"), QStringLiteral("cand-access"));
        stored().insert(QStringLiteral("refresh_token"), QStringLiteral("cand-refresh"));
        stored().insert(QStringLiteral("user_json"), QStringLiteral("{}"));
        m_server->reply(kMarketerLogin, marketerLoginReply(5));
        MarketerService service;
        await(service.login(QStringLiteral("080"), QStringLiteral("pw")));
        inbox().markSeen(12);
        m_env->preferences->setString(QStringLiteral("inbox_last_seen_id"), QStringLiteral("40"));

        await(service.logout());
        QVERIFY(!await(service.hasSession()));
        QVERIFY(!stored().contains(marketer::kAccessTokenKey));
        QVERIFY(!stored().contains(marketer::kRefreshTokenKey));
        QCOMPARE(inbox().lastSeenId(), 0);
        QCOMPARE(stored().value(QStringLiteral("access_token")), QStringLiteral("cand-access"));
        QCOMPARE(stored().value(QStringLiteral("refresh_token")), QStringLiteral("cand-refresh"));
        QVERIFY(stored().contains(QStringLiteral("user_json")));
        QCOMPARE(m_env->preferences->getString(QStringLiteral("inbox_last_seen_id")), QStringLiteral("40"));
    }

    // The marker belongs to one marketer: logging in again as marketer 5 keeps 12, and signing in
    // as marketer 6, by log-in or by registration, resets it to 0.
    void markerFollowsTheMarketer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("secondId");
        QTest::addColumn<qint64>("expectedMarker");
        QTest::newRow("same marketer logs in again") << kMarketerLogin << qint64(5) << qint64(12);
        QTest::newRow("another marketer logs in") << kMarketerLogin << qint64(6) << qint64(0);
        QTest::newRow("another marketer registers") << kMarketerRegister << qint64(6) << qint64(0);
    }
    void markerFollowsTheMarketer()
    {
        QFETCH(QString, path);
        QFETCH(qint64, secondId);
        QFETCH(qint64, expectedMarker);
        m_server->reply(kMarketerLogin, marketerLoginReply(5));
        MarketerService service;
        await(service.login(QStringLiteral("080"), QStringLiteral("pw")));
        inbox().markSeen(12);

        // The second reply's access token is the text second, so the last check proves the new
        // tokens replaced the old ones.
        m_server->reply(path, marketerLoginReply(secondId, QStringLiteral("second")));
        if (path == kMarketerLogin)
            await(service.login(QStringLiteral("081"), QStringLiteral("pw")));
        else
            await(service.registerWithPhone(QStringLiteral("Ada"), QStringLiteral("081"), QStringLiteral("secret1")));
        QCOMPARE(inbox().lastSeenId(), expectedMarker);
        QCOMPARE(stored().value(marketer::kAccessTokenKey), QStringLiteral("second"));
    }

    // Without a token the inbox asks the user to log in as a marketer. A reply with success false,
    // a body that is not JSON, or a 403 fails with the could-not-load text.
    void inboxFailures_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("no token") << false << 200 << QByteArray("{}")
                                  << "Please log in as a marketer to view messages.";
        QTest::newRow("success false") << true << 200 << QByteArray(j("{'success':false}"))
                                       << "Could not load messages.";
        QTest::newRow("not an object") << true << 200 << QByteArray("nope") << "Could not load messages.";
        QTest::newRow("403") << true << 403 << QByteArray(j("{'success':false}")) << "Could not load messages.";
    }
    void inboxFailures()
    {
        QFETCH(bool, token);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        if (token)
            stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        m_server->replyRaw(kMarketerInbox, body, status);
        QCOMPARE(portalFailure(inbox().fetch()), message);
    }

    // With the marker at 12 and messages 14 to 11, only 14 and 13 count, giving 2. A failed
    // refresh leaves that count as it was instead of zeroing it.
    void unreadCountsAboveTheMarkerAndSurvivesFailures()
    {
        stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        m_server->reply(kMarketerInbox, inboxReply({14, 13, 12, 11}));
        inbox().markSeen(12);
        await(inbox().refreshUnread());
        QCOMPARE(inbox().unreadCount(), 2);
        m_server->reply(kMarketerInbox, parse(j("{'success':false}")));
        await(inbox().refreshUnread());
        QCOMPARE(inbox().unreadCount(), 2);
        inbox().markSeen(3); // never lowers the marker, always clears the count
        QCOMPARE(inbox().lastSeenId(), 12);
        QCOMPARE(inbox().unreadCount(), 0);
    }
};

QTEST_GUILESS_MAIN(MarketerServiceTest)
#include "tst_marketer_service.moc"
