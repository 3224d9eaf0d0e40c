// The marketer screens' backends: the portal's checks and where it opens or leads, the dashboard's texts,
// its hand-over to the portal and its log-out, and the messages' error texts.
#include "tst_marketer_support.h"

#include "features/marketer/MarketerDashboardBackend.h"
#include "features/marketer/MarketerMessagesBackend.h"
#include "features/marketer/MarketerPortalBackend.h"
#include "widgets/InboxList.h"
#include "models/Decode.h"
#include "providers/accounts/AuthNotifier.h"
#include "services/marketer/MarketerInboxService.h"
#include "services/marketer/MarketerSession.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;

namespace {

// Route of the portal screen, both where each portal test starts and where the tests expect to
// stay when the portal does not move on.
const QString kPortal = QStringLiteral("/marketer/portal");
// Route of the dashboard; portalStart expects the router to land here only for a marketer
// candidate whose marketer token is already stored.
const QString kDashboard = QStringLiteral("/marketer");

// Builds the candidate record that signIn stores as user_json, with is_marketer set from the
// argument; portalStart expects the full_name and phone_number values to appear prefilled on the
// portal for a non-marketer.
QString candidateJson(bool isMarketer)
{
    const QJsonObject user{{"id", 7}, {"telegram_id", "tg-7"}, {"full_name", "Ada Obi"},
                           {"phone_number", "08012345678"}, {"subject_combination", QJsonArray{"Physics"}},
                           {"exam_year", 2026}, {"status", "active"}, {"is_marketer", isMarketer}};
    // Compact text, because the in-memory store holds every value as a QString.
    return QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact));
}

} // namespace

// Exercises the marketer screens' backends against a local MarketerServer; init gives each test
// function, and each data row, its own server and environment, so replies and stored values never
// carry over.
class MarketerScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<MarketerServer> m_server;
    // Built on the server's base URL in init; its storage values are what stored() exposes for
    // seeding and inspecting keys.
    std::unique_ptr<MarketerEnv> m_env;
    // Set only by signIn, so tests that never sign in leave it null; cleanup clears it again.
    AuthNotifier *m_notifier = nullptr;

    // Returns a live reference into the environment's storage, so inserts made here are what the
    // services read. It is valid only between init and cleanup.
    QHash<QString, QString> &stored() { return m_env->storage->values; }

    // The sign-in state restored from the store: signed out, or a candidate with the marketer flag.
    void signIn(std::optional<bool> isMarketer)
    {
        // With no value nothing is written, so restore finds no tokens and stays signed out; true
        // or false writes the candidate's tokens and record, and the flag only changes
        // is_marketer.
        if (isMarketer) {
            stored().insert(QStringLiteral("access_token"), QStringLiteral("cand-access"));
            stored().insert(QStringLiteral("refresh_token"), QStringLiteral("cand-refresh"));
            stored().insert(QStringLiteral("user_json"), candidateJson(*isMarketer));
        }
        m_notifier = AuthNotifier::instance();
        // restore reads the values written above, so they must be in place before this call.
        m_notifier->restore();
        // restore works asynchronously, so the test waits for loading to end before checking; a
        // failing QVERIFY here returns from this helper only, and the calling test goes on with a
        // failure already recorded.
        QVERIFY(waitUntil([&] { return !m_notifier->loading(); }));
        // A candidate counts as signed in whenever a record was stored, whatever its marketer
        // flag.
        QCOMPARE(m_notifier->signedIn(), isMarketer.has_value());
    }
    // Sets the router on the portal so that later checks of location and depth have a known
    // starting point.
    void openPortal() { appRouter().go(kPortal); }

private Q_SLOTS:
    // A fresh server and environment for every test or data row, so requests recorded in one never
    // show up in another.
    void init()
    {
        m_server = std::make_unique<MarketerServer>();
        m_env = std::make_unique<MarketerEnv>(m_server->server.baseUrl());
        // The inbox service is a single app-wide instance, so its remembered marker is cleared
        // here; otherwise a marker set by one test would change which messages count as new in the
        // next.
        MarketerInboxService::instance().forget();
    }
    // Storage is cleared first and restore then runs while the environment still exists, so the
    // app-wide notifier reloads a signed-out state; only after that wait are the environment and
    // the server dropped.
    void cleanup()
    {
        // The app-wide holder goes back to signed out for the next test.
        m_env->storage->values.clear();
        AuthNotifier::instance()->restore();
        QVERIFY(waitUntil([] { return !AuthNotifier::instance()->loading(); }));
        m_notifier = nullptr;
        m_env.reset();
        m_server.reset();
    }

    // Each row gives the registration fields and the exact error text expected; an empty text
    // means the form is accepted. The rows pin the edges: a name of two letters passes and one
    // fails even with spaces around it, and a password of six characters passes and five fails.
    void registrationChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("referrer");
        QTest::addColumn<QString>("error");
        // An empty QString stands for no error, since the validator returns one on success.
        const QString ok;
        QTest::newRow("one-letter name") << "A" << "080" << "secret" << "secret" << "" << "Enter your full name (2-100 characters).";
        QTest::newRow("name of spaces") << "  A  " << "080" << "secret" << "secret" << "" << "Enter your full name (2-100 characters).";
        QTest::newRow("two letters pass") << "Al" << "080" << "secret" << "secret" << "" << ok;
        QTest::newRow("phone empty") << "Ada" << "   " << "secret" << "secret" << "" << "Enter your phone number.";
        QTest::newRow("five-character password") << "Ada" << "080" << "12345" << "12345" << "" << "Password must be at least 6 characters.";
        QTest::newRow("six pass") << "Ada" << "080" << "123456" << "123456" << "" << ok;
        // The confirmation is compared exactly, so a trailing space is a mismatch even though the
        // password itself is valid.
        QTest::newRow("confirmation with a trailing space") << "Ada" << "080" << "secret" << "secret " << "" << "Passwords do not match.";
        // A referrer made only of spaces is accepted as empty, six digits with a space are
        // rejected, and eight digits with a hyphen are accepted.
        QTest::newRow("six-digit referrer with a space") << "Ada" << "080" << "secret" << "secret" << "080 123" << "Referrer phone number looks invalid.";
        QTest::newRow("eight-digit referrer with a hyphen") << "Ada" << "080" << "secret" << "secret" << "0801-2345" << ok;
        QTest::newRow("referrer of spaces") << "Ada" << "080" << "secret" << "secret" << "   " << ok;
        // Every field is wrong here, yet only the name error comes back: checks stop at the first
        // failure, and the name is checked first.
        QTest::newRow("name checked first") << "" << "" << "" << "x" << "1" << "Enter your full name (2-100 characters).";
    }
    // Calls the static validator directly, so no server, sign-in or router is involved.
    void registrationChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, referrer);
        QFETCH(QString, error);
        QCOMPARE(MarketerPortalBackend::validateRegistration(name, phone, password, confirm, referrer), error);
    }

    // The phone is trimmed before it is checked for emptiness, while a password of one space
    // counts as given; only a truly empty password is rejected.
    void loginChecks()
    {
        QCOMPARE(MarketerPortalBackend::validateLogin(QStringLiteral("  "), QStringLiteral("pw")),
                 QStringLiteral("Enter your phone number."));
        QCOMPARE(MarketerPortalBackend::validateLogin(QStringLiteral("080"), QString()),
                 QStringLiteral("Enter your password."));
        QCOMPARE(MarketerPortalBackend::validateLogin(QStringLiteral("080"), QStringLiteral(" ")), QString());
    }

    // Where the portal opens, by sign-in state and marketer session.
    void portalStart_data()
    {
        // Candidate state is encoded as 0 for signed out, 1 for a candidate who is not a marketer
        // and 2 for a marketer, and signIn turns it into nullopt, false or true.
        QTest::addColumn<int>("candidate"); // 0 none, 1 not a marketer, 2 marketer
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("tab");
        // Without a candidate, the portal stays on the log-in tab even when a marketer token is
        // stored.
        QTest::newRow("no candidate") << 0 << false << kPortal << 0;
        QTest::newRow("no candidate, marketer session") << 0 << true << kPortal << 0;
        // A non-marketer candidate is shown tab 1, with the name and phone taken from the
        // candidate record.
        QTest::newRow("candidate, not a marketer") << 1 << false << kPortal << 1;
        QTest::newRow("marketer on a new computer: log-in tab") << 2 << false << kPortal << 0;
        QTest::newRow("marketer with a session: dashboard") << 2 << true << kDashboard << 0;
    }
    void portalStart()
    {
        QFETCH(int, candidate);
        QFETCH(bool, session);
        QFETCH(QString, location);
        QFETCH(int, tab);
        // The sign-in happens before the marketer token is written, so restore only ever sees
        // candidate keys.
        signIn(candidate == 0 ? std::nullopt : std::optional(candidate == 2));
        // The marketer token goes under its own key, apart from the candidate's access_token.
        if (session)
            stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        openPortal();
        MarketerPortalBackend backend;
        backend.start();
        // A fixed wait instead of waitUntil, because in most rows the correct outcome is that
        // nothing changes; 100 ms leaves time for any asynchronous redirect to happen.
        QTest::qWait(100);
        QCOMPARE(appRouter().location(), location);
        QCOMPARE(appRouter().depth(), 1); // the dashboard replaces the portal
        QCOMPARE(backend.property("tab").toInt(), tab);
        // Only the non-marketer candidate gets prefilled fields; the other rows expect them empty.
        const bool prefilled = candidate == 1;
        QCOMPARE(backend.property("fullName").toString(), prefilled ? QStringLiteral("Ada Obi") : QString());
        QCOMPARE(backend.property("phone").toString(), prefilled ? QStringLiteral("08012345678") : QString());
    }

    // A first submit with empty fields fails locally, without going busy or sending a request. The
    // second submit, with a padded phone, goes busy at once and finally leads to the dashboard
    // with a welcome notice.
    void portalLoginLeadsToTheDashboard()
    {
        signIn(true);
        m_server->reply(kMarketerLogin, marketerLoginReply(5));
        openPortal();
        MarketerPortalBackend backend;
        backend.start();
        backend.submitLogin();
        QCOMPARE(backend.loginError(), QStringLiteral("Enter your phone number."));
        QVERIFY(!backend.busy());
        // The spaces around the phone check that it is trimmed before it is sent.
        backend.setProperty("loginPhone", QStringLiteral("  08090000001 "));
        backend.setProperty("loginPassword", QStringLiteral("marketer123"));
        backend.submitLogin();
        // Busy is set synchronously by submitLogin, before any reply arrives, and the old error
        // text is already cleared.
        QVERIFY(backend.busy());
        QCOMPARE(backend.loginError(), QString());
        QVERIFY(waitUntil([&] { return appRouter().location() == kDashboard; }));
        QCOMPARE(AppNotices::instance().text(), QStringLiteral("Welcome back"));
        QCOMPARE(m_server->requestsTo(kMarketerLogin).value(0).json().value("phone").toString(),
                 QStringLiteral("08090000001"));
        // The candidate is signed in, yet the marketer log-in request carries no Authorization
        // header.
        QVERIFY(!m_server->requestsTo(kMarketerLogin).value(0).hasHeader("Authorization"));
    }

    // Registration failures show their text in registerError and leave the log-in error empty. A
    // 409 refusal shows the server's detail message, while a success reply without tokens or a
    // marketer falls back to the generic text.
    void portalFailuresGoToTheirTab_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("refusal") << QByteArray(j("{'success':false,'detail':{'error':'x','message':'Phone taken.'}}"))
                                 << 409 << "Phone taken.";
        QTest::newRow("malformed reply") << QByteArray(j("{'success':true}")) << 200
                                         << "Something went wrong. Please try again.";
    }
    void portalFailuresGoToTheirTab()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        // Signed out, so the registration form is used without any prefill.
        signIn(std::nullopt);
        m_server->replyRaw(kMarketerRegister, body, status);
        openPortal();
        MarketerPortalBackend backend;
        // The name is padded to show that the request body carries it trimmed.
        backend.setProperty("fullName", QStringLiteral(" Ada Obi "));
        backend.setProperty("phone", QStringLiteral("08012345678"));
        backend.setProperty("password", QStringLiteral("secret1"));
        backend.setProperty("confirmPassword", QStringLiteral("secret1"));
        backend.submitRegistration();
        // Busy going false marks the end of the request, whether it failed or not.
        QVERIFY(waitUntil([&] { return !backend.busy(); }));
        QCOMPARE(backend.registerError(), error);
        QCOMPARE(backend.loginError(), QString());
        // A failed registration leaves the router on the portal.
        QCOMPARE(appRouter().location(), kPortal);
        QCOMPARE(m_server->requestsTo(kMarketerRegister).value(0).json().value("name").toString(),
                 QStringLiteral("Ada Obi"));
    }

    // Amounts get the naira sign, exactly two decimals and no thousands separators; 1234567.891
    // becomes 1234567.89.
    void moneyAndActivityTexts()
    {
        QCOMPARE(MarketerDashboardBackend::money(1500), QStringLiteral("₦1500.00"));
        QCOMPARE(MarketerDashboardBackend::money(0), QStringLiteral("₦0.00"));
        QCOMPARE(MarketerDashboardBackend::money(2500.5), QStringLiteral("₦2500.50"));
        QCOMPARE(MarketerDashboardBackend::money(1234567.891), QStringLiteral("₦1234567.89"));

        // The detail line joins date and nature with a bullet, and the amount goes through money,
        // so 500 becomes ₦500.00.
        const QVariantMap full = MarketerDashboardBackend::activityRow(
            {{"product", "Pack"}, {"date", "2026-03-05"}, {"nature", "Direct"}, {"amount", 500}});
        QCOMPARE(full.value("product").toString(), QStringLiteral("Pack"));
        QCOMPARE(full.value("detail").toString(), QStringLiteral("2026-03-05 • Direct"));
        QCOMPARE(full.value("amount").toString(), QStringLiteral("₦500.00"));
        // A null product shows a dash, a missing date and nature give an empty detail, and a
        // missing amount shows ₦0.00.
        const QVariantMap bare = MarketerDashboardBackend::activityRow({{"product", QVariant::fromValue(nullptr)}});
        QCOMPARE(bare.value("product").toString(), QStringLiteral("—"));
        QCOMPARE(bare.value("detail").toString(), QString());
        QCOMPARE(bare.value("amount").toString(), QStringLiteral("₦0.00"));
        // An amount given as text is not converted: the row throws DecodeError.
        QVERIFY_THROWS_EXCEPTION(DecodeError, MarketerDashboardBackend::activityRow({{"amount", "500"}}));
    }

    // The dashboard needs only the marketer token, not a candidate sign-in; the expected texts are
    // those of the sample marketer and statement. copyLink puts the referral link on the system
    // clipboard and posts a notice.
    void dashboardShowsTheStatementAndCopiesTheLink()
    {
        stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        m_server->reply(kMarketerStatus, statusReply(sampleMarketer(), sampleStatement()));
        appRouter().go(kDashboard);
        MarketerDashboardBackend backend;
        backend.start();
        QVERIFY(waitUntil([&] { return backend.status() == MarketerDashboardBackend::Loaded; }));
        QCOMPARE(backend.balanceText(), QStringLiteral("₦2500.50"));
        QCOMPARE(backend.totalEarnedText(), QStringLiteral("₦4000.00"));
        QCOMPARE(backend.salesText(), QStringLiteral("8"));
        QCOMPARE(backend.activity().size(), 1);
        backend.copyLink();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://tuvek.ng/r/BOLA01"));
        QCOMPARE(AppNotices::instance().text(), QStringLiteral("Link copied"));
    }

    // Each row gives a stored session or none, the server's reply, the state the dashboard should
    // end in and the text it should show; for SignedOut that text is the notice, and for the other
    // states it is the error text.
    void dashboardStates_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        // Without a token no request is made, so the reply here is never read.
        QTest::newRow("no session: the log-in") << false << 200 << QByteArray("{}")
                                                << int(MarketerDashboardBackend::SignedOut) << "";
        // A 404 is taken to mean the account is not a marketer, with no error text.
        QTest::newRow("404: for marketers") << true << 404 << QByteArray(j("{'success':false}"))
                                            << int(MarketerDashboardBackend::NotMarketer) << "";
        QTest::newRow("refusal") << true << 200 << QByteArray(j("{'success':false}"))
                                 << int(MarketerDashboardBackend::Failed) << "Could not load statement.";
        // The statement is empty and there is no marketer object at all; the reply still decodes
        // as Failed with the generic unreadable-reply text.
        QTest::newRow("malformed statement") << true << 200 << QByteArray(j("{'success':true,'statement':{}}"))
                                             << int(MarketerDashboardBackend::Failed)
                                             << "The service's reply could not be read. Please try again later.";
        // A 401 ends in SignedOut, with the expiry notice rather than an error text.
        QTest::newRow("expired token: the log-in") << true << 401 << QByteArray(j("{'success':false}"))
                                                   << int(MarketerDashboardBackend::SignedOut)
                                                   << "Your marketer session has expired. Please log in again.";
    }
    void dashboardStates()
    {
        QFETCH(bool, session);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, state);
        QFETCH(QString, text);
        if (session)
            stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        m_server->replyRaw(kMarketerStatus, body, status);
        appRouter().go(kDashboard);
        MarketerDashboardBackend backend;
        backend.start();
        // Waits only for the end of Loading, since each row ends in a different state.
        QVERIFY(waitUntil([&] { return backend.status() != MarketerDashboardBackend::Loading; }));
        // In every state the router stays on the dashboard; the screen shows the state instead of
        // navigating away.
        QCOMPARE(appRouter().location(), kDashboard);
        QCOMPARE(int(backend.status()), state);
        const QString shown = state == MarketerDashboardBackend::SignedOut ? backend.notice() : backend.errorText();
        QCOMPARE(shown, text);
        // A reply that could not be read keeps its technical text beneath, for support.
        if (QByteArray(QTest::currentDataTag()) == "malformed statement")
            QVERIFY2(backend.errorDetail().startsWith(QLatin1String("DecodeError(")), qPrintable(backend.errorDetail()));
    }

    // Logging out of the dashboard removes only the marketer's tokens and resets the message
    // marker, while the candidate's tokens and sign-in stay. Afterwards the portal must offer the
    // log-in tab instead of sending the user on to the dashboard.
    void dashboardLogoutKeepsTheCandidate()
    {
        signIn(true);
        stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        stored().insert(marketer::kRefreshTokenKey, QStringLiteral("mkt-refresh"));
        // The marker gets an owner and a value of 9, so its reset to 0 on log-out can be seen.
        MarketerInboxService::instance().adoptOwner(5);
        MarketerInboxService::instance().markSeen(9);
        m_server->reply(kMarketerStatus, statusReply(sampleMarketer(), sampleStatement()));
        appRouter().go(kDashboard);
        MarketerDashboardBackend backend;
        backend.start();
        QVERIFY(waitUntil([&] { return backend.status() == MarketerDashboardBackend::Loaded; }));
        backend.logout();
        QVERIFY(waitUntil([&] { return backend.status() == MarketerDashboardBackend::SignedOut; }));
        QVERIFY(!stored().contains(marketer::kAccessTokenKey));
        QVERIFY(!stored().contains(marketer::kRefreshTokenKey));
        // Log-out clears the marker along with the tokens.
        QCOMPARE(MarketerInboxService::instance().lastSeenId(), 0);
        QCOMPARE(stored().value(QStringLiteral("access_token")), QStringLiteral("cand-access"));
        QVERIFY(m_notifier->signedIn());

        // The portal now offers the log-in instead of sending the marketer back to the dashboard.
        openPortal();
        MarketerPortalBackend portal;
        portal.start();
        QTest::qWait(100);
        QCOMPARE(appRouter().location(), kPortal);
        QCOMPARE(portal.property("tab").toInt(), 0);
    }

    // Each row gives a session or none, the inbox reply and the error text the inbox list shows.
    void messagesErrorTexts_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("no token") << false << QByteArray("{}") << "Please log in as a marketer to view messages.";
        QTest::newRow("success false") << true << QByteArray(j("{'success':false}")) << "Could not load messages.";
        // An item holding only a title does not decode, which turns into the generic
        // unreadable-reply text.
        QTest::newRow("malformed item") << true << QByteArray(j("{'success':true,'items':[{'title':'x'}]}"))
                                        << "The service's reply could not be read. Please try again later.";
    }
    void messagesErrorTexts()
    {
        QFETCH(bool, session);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        if (session)
            stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        m_server->replyRaw(kMarketerInbox, body, 200);
        InboxListBackend backend;
        // The list has to be set to the marketer inbox before load, so that it uses the marketer
        // token and route.
        backend.setInbox(InboxListBackend::Marketer);
        backend.load();
        QVERIFY(waitUntil([&] { return !backend.loading(); }));
        QCOMPARE(backend.errorText(), text);
        // The technical text stays available beneath it for support.
        if (QByteArray(QTest::currentDataTag()) == "malformed item")
            QVERIFY2(backend.errorDetail().startsWith(QLatin1String("DecodeError(")), qPrintable(backend.errorDetail()));
    }

    // With the marker at 12 and messages 14, 13 and 12, message 14 is flagged as new and 12 is
    // not. Loading moves the marker up to the highest id, 14. The badge shows counts up to 9 as
    // digits and anything above as 9+.
    void messagesMarkNewOnesAndTheMarker()
    {
        stored().insert(marketer::kAccessTokenKey, QStringLiteral("mkt"));
        m_server->reply(kMarketerInbox, inboxReply({14, 13, 12}));
        MarketerInboxService::instance().markSeen(12);
        InboxListBackend backend;
        backend.setInbox(InboxListBackend::Marketer);
        backend.load();
        QVERIFY(waitUntil([&] { return !backend.loading(); }));
        const QVariantList items = backend.items();
        QCOMPARE(items.size(), 3);
        QVERIFY(items[0].toMap().value("isNew").toBool());
        QVERIFY(!items[2].toMap().value("isNew").toBool());
        QCOMPARE(MarketerInboxService::instance().lastSeenId(), 14);
        QCOMPARE(MarketerBellBackend::badgeText(9), QStringLiteral("9"));
        QCOMPARE(MarketerBellBackend::badgeText(12), QStringLiteral("9+"));
    }
};

TUVEK_QML_TEST_MAIN(MarketerScreensTest)
#include "tst_marketer_screens.moc"
