/*
 * Tests the account and version services against the loopback fake: which user objects decode and
 * how a user encodes back, what login and signup send and which store keys they write in what
 * order, when a server refusal becomes an ApiException and when a malformed reply becomes a
 * DecodeError, and how the cached user, session check, logout and version query behave. Most tests
 * build their own FakeService and call installClient, so each starts on an empty in-memory store
 * whose log records only its own reads and writes. The rest install the client over an unreachable
 * base URL, since they exercise the store without a working server.
 */
#include "AccountsFixture.h"

#include "core/ApiException.h"
#include "core/AppSettings.h"
#include "models/Decode.h"
#include "models/accounts/VersionInfo.h"
#include "providers/accounts/AuthNotifier.h"
#include "services/accounts/AuthService.h"
#include "services/accounts/SignOutHooks.h"
#include "services/accounts/VersionService.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;

namespace {
const QString kLogin = QStringLiteral("/app/v1/auth/login");
const QString kMe = QStringLiteral("/app/v1/auth/me");
const QString kSignup = QStringLiteral("/app/v1/registration/complete-signup");

// A successful login body with the fixed tokens "acc-1" and "ref-1" around the given user, which
// the store checks compare against.
QJsonObject loginReply(const QJsonObject &user)
{
    return QJsonObject{{"success", true}, {"access_token", "acc-1"}, {"refresh_token", "ref-1"}, {"user", user}};
}

// Drops the "read ..." entries from the store log, leaving the writes and any other entries in the
// order they happened, e.g. "write access_token".
QStringList writes(const MemorySecureStorage *storage)
{
    QStringList result;
    for (const QString &entry : storage->log)
        if (!entry.startsWith(QLatin1String("read ")))
            result << entry;
    return result;
}
} // namespace

// Every test here goes through the services and the store alone; none opens a window.
class AccountServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userDecoding_data();
    void userDecoding();
    void userRoundTrip();
    void loginStoresTokensThenCandidate();
    void loginReplyWithoutTokensOrUserStoresNothing_data();
    void loginReplyWithoutTokensOrUserStoresNothing();
    void loginServerRefusalIsApiException_data();
    void loginServerRefusalIsApiException();
    void unreadableCandidateFailsAfterStoringAndNextRestoreIsSignedOut();
    void signupSendsBodyAndStoresWhatItGets();
    void fetchMeRewritesCache();
    void cachedUserToleratesDamage_data();
    void cachedUserToleratesDamage();
    void hasSession_data();
    void hasSession();
    void logoutWhileUnreachableStillClears();
    void versionCheck_data();
    void versionCheck();
};

void AccountServiceTest::userDecoding_data()
{
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("isMarketer");
    QTest::addColumn<QStringList>("subjects");

    const QStringList base{"Use of English", "Physics"};
    QTest::newRow("as sent") << QJsonObject{} << true << false << base;
    // Only a JSON true makes a marketer; the text "true" and the number 1 both decode as false.
    QTest::newRow("is_marketer true") << QJsonObject{{"is_marketer", true}} << true << true << base;
    QTest::newRow("is_marketer text true") << QJsonObject{{"is_marketer", "true"}} << true << false << base;
    QTest::newRow("is_marketer 1") << QJsonObject{{"is_marketer", 1}} << true << false << base;
    // Numbers in the subject list become their text, so 2.5 reads "2.5".
    QTest::newRow("subjects as numbers")
        << QJsonObject{{"subject_combination", QJsonArray{1, 42, 2.5, "Biology"}}} << true << false
        << QStringList{"1", "42", "2.5", "Biology"};
    // A null phone number is accepted, while a null telegram_id, a text or fractional id, a text
    // exam year, a subject text instead of a list or a numeric phone is refused.
    QTest::newRow("phone null") << QJsonObject{{"phone_number", QJsonValue::Null}} << true << false << base;
    QTest::newRow("telegram_id null") << QJsonObject{{"telegram_id", QJsonValue::Null}} << false << false << base;
    QTest::newRow("id as text") << QJsonObject{{"id", "7"}} << false << false << base;
    QTest::newRow("id fractional") << QJsonObject{{"id", 7.5}} << false << false << base;
    QTest::newRow("exam_year as text") << QJsonObject{{"exam_year", "2026"}} << false << false << base;
    QTest::newRow("subjects not a list") << QJsonObject{{"subject_combination", "Physics"}} << false << false << base;
    QTest::newRow("phone as number") << QJsonObject{{"phone_number", 801}} << false << false << base;
}

void AccountServiceTest::userDecoding()
{
    QFETCH(QJsonObject, changes);
    QFETCH(bool, ok);
    QFETCH(bool, isMarketer);
    QFETCH(QStringList, subjects);

    QJsonObject json = candidateJson();
    // insert replaces an existing key, so each change overrides the field of the same name.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        json.insert(it.key(), it.value());
    if (!ok) {
        QVERIFY_THROWS_EXCEPTION(DecodeError, User::fromJson(json));
        return;
    }
    const User user = User::fromJson(json);
    QCOMPARE(user.id, 7);
    QCOMPARE(user.fullName, QStringLiteral("Ada Obi"));
    QCOMPARE(user.isMarketer, isMarketer);
    QCOMPARE(user.subjectCombination, subjects);
    // Only the "phone null" row changes phone_number among the rows that decode, and it must yield
    // an empty optional.
    QCOMPARE(user.phoneNumber.has_value(), !changes.contains("phone_number"));
}

void AccountServiceTest::userRoundTrip()
{
    // With a null phone, toJson must give back exactly the object it decoded, null included, and
    // decoding that again gives an equal user.
    QJsonObject json = candidateJson();
    json.insert("phone_number", QJsonValue::Null);
    const User user = User::fromJson(json);
    QCOMPARE(user.toJson(), json);
    QCOMPARE(User::fromJson(user.toJson()), user);
    // What QML reads of the candidate; a missing phone number reads as the empty text.
    const auto read = [&user](const char *name) {
        const QMetaObject &meta = User::staticMetaObject;
        // Reads the named property off the value through the gadget's meta-object, as QML does.
        return meta.property(meta.indexOfProperty(name)).readOnGadget(&user);
    };
    QCOMPARE(read("id").toLongLong(), 7);
    QCOMPARE(read("fullName").toString(), QStringLiteral("Ada Obi"));
    QCOMPARE(read("phoneNumber").toString(), QString());
    QCOMPARE(read("subjectCombination").toStringList(), (QStringList{"Use of English", "Physics"}));
    QCOMPARE(read("examYear").toInt(), 2026);
    QCOMPARE(read("isMarketer").toBool(), false);
}

// Checks the order of the writes (access token, refresh token, then the user as JSON), the stored
// values, and that the request is one POST with phone and password.
void AccountServiceTest::loginStoresTokensThenCandidate()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    service.reply(kLogin, loginReply(candidateJson()));

    const User user = await(AuthService().login(QStringLiteral("08011112222"), QStringLiteral("secret")));

    QCOMPARE(user.fullName, QStringLiteral("Ada Obi"));
    QCOMPARE(writes(storage), (QStringList{"write access_token", "write refresh_token", "write user_json"}));
    QCOMPARE(storage->values.value("access_token"), QStringLiteral("acc-1"));
    QCOMPARE(storage->values.value("refresh_token"), QStringLiteral("ref-1"));
    QCOMPARE(QJsonDocument::fromJson(storage->values.value("user_json").toUtf8()).object(), candidateJson());
    const auto sent = service.requestsTo(kLogin);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QByteArray("POST"));
    QCOMPARE(sent[0].json(), (QJsonObject{{"phone", "08011112222"}, {"password", "secret"}}));
}

void AccountServiceTest::loginReplyWithoutTokensOrUserStoresNothing_data()
{
    // Rows that carry no usable token or user: user missing, user a text, refresh token a number,
    // or success false with nothing else.
    QTest::addColumn<QJsonObject>("reply");
    QJsonObject noUser = loginReply(candidateJson());
    noUser.remove("user");
    QJsonObject userNotObject = loginReply(candidateJson());
    userNotObject.insert("user", "Ada");
    QJsonObject refreshNumber = loginReply(candidateJson());
    refreshNumber.insert("refresh_token", 5);
    QTest::newRow("success without user") << noUser;
    QTest::newRow("user is a text") << userNotObject;
    QTest::newRow("refresh token is a number") << refreshNumber;
    QTest::newRow("2xx refusal without words") << QJsonObject{{"success", false}};
}

void AccountServiceTest::loginReplyWithoutTokensOrUserStoresNothing()
{
    QFETCH(QJsonObject, reply);
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    service.reply(kLogin, reply);

    // Each such reply fails with DecodeError before any write, so a broken reply leaves no partial
    // sign-in.
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(AuthService().login("0801", "secret")));
    QVERIFY(writes(storage).isEmpty());
    QVERIFY(storage->values.isEmpty());
}

void AccountServiceTest::loginServerRefusalIsApiException_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("code");
    const QJsonObject detail{{"error", "bad_credentials"}, {"message", "Wrong phone number or password."}};
    QTest::newRow("401 with detail") << 401 << QJsonObject{{"success", false}, {"detail", detail}}
                                     << "bad_credentials";
    // A 2xx refusal is refused before its missing tokens are looked for.
    QTest::newRow("2xx refusal") << 200
                                 << QJsonObject{{"success", false}, {"message", "Wrong phone number or password."}}
                                 << "refused";
    QTest::newRow("2xx refusal with code") << 200
                                           << QJsonObject{{"success", false}, {"error", "bad_credentials"},
                                                          {"message", "Wrong phone number or password."}}
                                           << "bad_credentials";
    QTest::newRow("2xx refusal with detail") << 200 << QJsonObject{{"success", false}, {"detail", detail}}
                                             << "bad_credentials";
    QTest::newRow("2xx refusal with detail text")
        << 200 << QJsonObject{{"success", false}, {"detail", "Wrong phone number or password."}} << "refused";
}

void AccountServiceTest::loginServerRefusalIsApiException()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, code);
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    // A server refusal, whether by status or by success false, must be an ApiException carrying
    // the code and the message.
    service.reply(kLogin, reply, status);
    try {
        await(AuthService().login("0801", "secret"));
        QFAIL("login succeeded");
    } catch (const ApiException &e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(e.message(), QStringLiteral("Wrong phone number or password."));
    }
    QVERIFY(storage->values.isEmpty());
    // No token refresh is tried after a refused login.
    QVERIFY(service.requestsTo(QStringLiteral("/app/v1/auth/refresh")).isEmpty());
}

// Contrasts with the replies above: this reply passes the token checks, so the tokens and the user
// are written before the user fails to decode.
void AccountServiceTest::unreadableCandidateFailsAfterStoringAndNextRestoreIsSignedOut()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    QJsonObject candidate = candidateJson();
    // A null telegram_id is refused by User::fromJson, as userDecoding shows.
    candidate.insert("telegram_id", QJsonValue::Null);
    service.reply(kLogin, loginReply(candidate));

    QVERIFY_THROWS_EXCEPTION(DecodeError, await(AuthService().login("0801", "secret")));
    QCOMPARE(storage->values.value("access_token"), QStringLiteral("acc-1"));
    QCOMPARE(storage->values.value("refresh_token"), QStringLiteral("ref-1"));
    QVERIFY(storage->values.contains("user_json"));

    // The next start: a token but a cached candidate that cannot be read.
    AuthNotifier notifier(AuthService(ApiClient::instance(), storage));
    QVERIFY(waitUntil([&] { return !notifier.state().loading(); }));
    QCOMPARE(notifier.state(), AuthState::signedOut());
}

void AccountServiceTest::signupSendsBodyAndStoresWhatItGets()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    // A reply with only an access token, so only that one key is written.
    const QJsonObject reply{{"success", true}, {"access_token", "acc-9"}};
    service.reply(kSignup, reply);

    const QJsonObject result = await(AuthService().completeSignup(
        "Ada Obi", "08012345678", {"Physics", "Use of English", "Biology", "Chemistry"}, 2027, " pass "));

    QCOMPARE(result, reply);
    const auto sent = service.requestsTo(kSignup);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].json(),
             (QJsonObject{{"full_name", "Ada Obi"},
                          {"phone_number", "08012345678"},
                          {"subject_combination", QJsonArray{"Physics", "Use of English", "Biology", "Chemistry"}},
                          {"exam_year", 2027},
                          {"password", " pass "}}));
    QCOMPARE(writes(storage), QStringList{"write access_token"});

    // A refusal is returned as it came; a token of the wrong type fails.
    service.reply(kSignup, QJsonObject{{"success", false}, {"message", "Phone already registered."}});
    // A refusal is returned as the reply object, without an exception.
    QCOMPARE(await(AuthService().completeSignup("A", "1", {}, 2026, "123456")).value("success"), QJsonValue(false));
    service.reply(kSignup, QJsonObject{{"success", true}, {"access_token", 12}});
    // An access token that is not a text fails decoding.
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(AuthService().completeSignup("A", "1", {}, 2026, "123456")));
}

void AccountServiceTest::fetchMeRewritesCache()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    storage->values.insert("access_token", "acc-1");
    storage->values.insert("user_json", "{}");
    service.reply(kMe, QJsonObject{{"success", true}, {"user", candidateJson("Ada Eze")}});

    const User user = await(AuthService().fetchMe());

    QCOMPARE(user.fullName, QStringLiteral("Ada Eze"));
    QCOMPARE(service.requestsTo(kMe).value(0).header("Authorization"), QByteArray("Bearer acc-1"));
    QCOMPARE(await(AuthService().cachedUser()), std::optional<User>(user));

    // A successful reply without a user fails decoding.
    service.reply(kMe, QJsonObject{{"success", true}});
    QVERIFY_THROWS_EXCEPTION(DecodeError, await(AuthService().fetchMe()));
}

void AccountServiceTest::cachedUserToleratesDamage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("readable");
    QTest::newRow("valid") << QString::fromUtf8(QJsonDocument(candidateJson()).toJson()) << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("not json") << QStringLiteral("{\"id\": 7,") << false;
    QTest::newRow("a list") << QStringLiteral("[1,2]") << false;
    QTest::newRow("wrong types") << QStringLiteral("{\"id\":\"x\"}") << false;
}

void AccountServiceTest::cachedUserToleratesDamage()
{
    QFETCH(QString, stored);
    QFETCH(bool, readable);
    // The cached user is read from the store alone, so no server is needed.
    auto *storage = installClient(test::unreachableBaseUrl());
    storage->values.insert("user_json", stored);
    QCOMPARE(await(AuthService().cachedUser()).has_value(), readable);
}

void AccountServiceTest::hasSession_data()
{
    // The optional column tells a missing key apart from a stored empty token; only a non-empty
    // token counts as a session.
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<bool>("expected");
    QTest::newRow("token") << std::optional<QString>("acc") << true;
    QTest::newRow("empty token") << std::optional<QString>(QString()) << false;
    QTest::newRow("none") << std::optional<QString>() << false;
}

void AccountServiceTest::hasSession()
{
    QFETCH(std::optional<QString>, token);
    QFETCH(bool, expected);
    auto *storage = installClient(test::unreachableBaseUrl());
    if (token)
        storage->values.insert("access_token", *token);
    QCOMPARE(await(AuthService().hasSession()), expected);
}

// With no server reachable, logout still removes the access and refresh tokens and the cached
// user, leaves marketer_access_token in place, and runs each sign-out hook once.
void AccountServiceTest::logoutWhileUnreachableStillClears()
{
    auto *storage = installClient(test::unreachableBaseUrl());
    storage->values = {{"access_token", "a"}, {"refresh_token", "r"}, {"user_json", "{}"},
                       {"marketer_access_token", "m"}};
    int hookRuns = 0;
    // The hook counts into a local variable, so it is removed before this test returns.
    SignOutHooks::add(QStringLiteral("test"), [&] { ++hookRuns; });

    await(AuthService().logout());

    SignOutHooks::remove(QStringLiteral("test"));
    QCOMPARE(storage->values, (QHash<QString, QString>{{"marketer_access_token", "m"}}));
    QCOMPARE(hookRuns, 1);
}

void AccountServiceTest::versionCheck_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("notes");
    const QJsonObject full{{"success", true}, {"latest_version", "1.2.0"}, {"min_supported_version", "1.1.0"},
                           {"download_url", "https://example.org/app.exe"}, {"release_notes", "Faster."},
                           {"force_update", true}, {"update_available", true}};
    QTest::newRow("forced") << full << true << true << "Faster.";
    QJsonObject notesNull = full;
    notesNull.insert("release_notes", QJsonValue::Null);
    notesNull.insert("force_update", "true");
    QTest::newRow("notes null, force as text") << notesNull << true << false << "";
    QJsonObject noMin = full;
    noMin.remove("min_supported_version");
    QTest::newRow("no min_supported_version") << noMin << false << false << "";
    QJsonObject urlNumber = full;
    urlNumber.insert("download_url", 3);
    QTest::newRow("download_url not a text") << urlNumber << false << false << "";
}

void AccountServiceTest::versionCheck()
{
    QFETCH(QJsonObject, reply);
    QFETCH(bool, ok);
    QFETCH(bool, force);
    QFETCH(QString, notes);
    FakeService service;
    installClient(service.baseUrl());
    service.reply(QStringLiteral("/app/v1/version"), reply);
    AppSettings settings = AppSettings::instance();
    // The version "2.3.4+56" must be sent as current=2.3.4, without the part after "+".
    settings.productVersion = QStringLiteral("2.3.4+56");
    AppSettings::setInstance(settings);

    if (!ok) {
        QVERIFY_THROWS_EXCEPTION(DecodeError, await(VersionService().check()));
    } else {
        const VersionInfo info = await(VersionService().check());
        QCOMPARE(info.latestVersion, QStringLiteral("1.2.0"));
        QCOMPARE(info.downloadUrl, QStringLiteral("https://example.org/app.exe"));
        QCOMPARE(info.forceUpdate, force);
        QCOMPARE(info.releaseNotes, notes);
    }
    // The request is sent once whether or not its reply decodes.
    const auto sent = service.requestsTo(QStringLiteral("/app/v1/version"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QUrlQuery(sent[0].encodedQuery).queryItemValue("current"), QStringLiteral("2.3.4"));
}

QTEST_GUILESS_MAIN(AccountServiceTest)
#include "tst_account_service.moc"
