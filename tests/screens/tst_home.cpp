// The home screen's backend: the active-session banner, the resume and log-out actions, the rows and
// the greeting, against a loopback API and a scripted practice controller.
#include "HomeFixture.h"

#include "features/home/HomeBackend.h"
#include "providers/home/ActiveSessionProvider.h"
#include "providers/accounts/AuthNotifier.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"

#include <QSignalSpy>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;

namespace {
// Endpoint whose reply decides whether the home screen shows the active-session banner.
const QString kCurrent = QStringLiteral("/app/v1/practice/current");

// A change that removes the key.
const QJsonValue kDrop(QStringLiteral("<drop>"));

// A current session object, with `changes` applied.
QJsonObject session(const QJsonObject &changes = {})
{
    // With these defaults the banner detail reads "Timed • Mathematics • Q3/40".
    QJsonObject s{{"session_id", "s1"}, {"mode", "timed"}, {"subject", "Mathematics"}, {"question_number", 3},
                  {"total_questions", 40}, {"is_completed", false}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // kDrop removes the key; any other value, a JSON null included, is inserted, so "null
        // number" keeps the key while "no total" loses it.
        if (*it == kDrop)
            s.remove(it.key());
        else
            s.insert(it.key(), *it);
    }
    return s;
}
} // namespace

// init builds a new scripted API and practice controller for every test, points the app at that
// API, hides any notice, goes to /home, signs in and serves an active session by default; cleanup
// drops the practice controller.
class HomeTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedApi> m_api;
    std::unique_ptr<ScriptedPractice> m_practice;

    // Replaces the handler for kCurrent; reply and status are captured by value, so the lambda
    // keeps its own copies after this returns.
    void serveSession(const QJsonObject &reply, int status = 200)
    {
        m_api->on(kCurrent, [reply, status](const SeenRequest &) { return ApiReply::json(reply, status); });
    }
    // The banner is settled once the active-session provider is no longer loading.
    bool settled(HomeBackend &home) const { return !home.activeSession()->loading(); }

private Q_SLOTS:
    void init()
    {
        m_api = std::make_unique<ScriptedApi>();
        installApi(m_api->baseUrl(), m_folder);
        m_practice = std::make_unique<ScriptedPractice>();
        // A notice left by an earlier test would spoil the notice checks in the resume tests.
        AppNotices::instance().hide();
        // Starting at /home makes the router depth 1, so a row that pushes a screen gives depth 2.
        appRouter().go(QStringLiteral("/home"));
        signIn(QStringLiteral("Ada Chioma Obi"), false, {"Use of English", "Physics"});
        serveSession({{"success", true}, {"session", session()}});
    }
    void cleanup()
    {
        m_practice.reset();
    }

    // The banner shows only for a successful reply whose session is an object that is not
    // completed; a missing or empty subject is left out, and a missing total or null question
    // number drops the whole Qn/m part.
    void bannerOnlyWithAValue_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail"); // "" = no banner
        QTest::newRow("active session") << QJsonObject{{"success", true}, {"session", session()}} << 200
                                        << "Timed • Mathematics • Q3/40";
        QTest::newRow("completed") << QJsonObject{{"success", true}, {"session", session({{"is_completed", true}})}}
                                   << 200 << "";
        QTest::newRow("not a success") << QJsonObject{{"success", false}, {"session", session()}} << 200 << "";
        QTest::newRow("session not an object") << QJsonObject{{"success", true}, {"session", "s1"}} << 200 << "";
        QTest::newRow("no session") << QJsonObject{{"success", true}, {"session", QJsonValue()}} << 200 << "";
        QTest::newRow("server failure") << QJsonObject{{"success", false}, {"detail", "down"}} << 500 << "";
        QTest::newRow("no subject") << QJsonObject{{"success", true}, {"session", session({{"subject", kDrop}})}}
                                    << 200 << "Timed • Q3/40";
        QTest::newRow("empty subject") << QJsonObject{{"success", true}, {"session", session({{"subject", ""}})}}
                                       << 200 << "Timed • Q3/40";
        QTest::newRow("no total") << QJsonObject{{"success", true}, {"session", session({{"total_questions", kDrop}})}}
                                  << 200 << "Timed • Mathematics";
        QTest::newRow("null number") << QJsonObject{{"success", true}, {"session", session({{"question_number", QJsonValue()}})}}
                                     << 200 << "Timed • Mathematics";
        QTest::newRow("untimed without solutions") << QJsonObject{{"success", true}, {"session", session({{"mode", "untimed_solution"}})}}
                                                   << 200 << "Untimed (no solutions) • Mathematics • Q3/40";
        QTest::newRow("untimed with solutions") << QJsonObject{{"success", true}, {"session", session({{"mode", "untimed"}})}}
                                                << 200 << "Untimed (with solutions) • Mathematics • Q3/40";
        // An unknown mode is labelled "Practice".
        QTest::newRow("unknown mode") << QJsonObject{{"success", true}, {"session", session({{"mode", "exam"}, {"subject", kDrop}})}}
                                      << 200 << "Practice • Q3/40";
    }

    void bannerOnlyWithAValue()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, status);
        QFETCH(QString, detail);
        serveSession(reply, status);
        HomeBackend home;
        // Nothing is shown while the first request is still loading.
        QVERIFY(!home.hasSession()); // nothing while loading
        QVERIFY(waitUntil([&] { return settled(home); }));
        QCOMPARE(home.hasSession(), !detail.isEmpty());
        QCOMPARE(home.sessionDetail(), detail);
        const auto requests = m_api->requestsTo(kCurrent);
        // Exactly one request is made per backend, and it does not carry demo_session.
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests.first().request.encodedQuery.contains("demo_session"));
    }

    // The greeting uses the first word of the full name; the account line and subjects come from
    // the values signIn sets up.
    void greetingAndAccountLine_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("three words") << "Ada Chioma Obi" << QString::fromUtf8("Hi, Ada 👋");
        QTest::newRow("one word") << "Ada" << QString::fromUtf8("Hi, Ada 👋");
    }

    void greetingAndAccountLine()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, greeting);
        signIn(fullName, false, {"Use of English", "Physics"});
        HomeBackend home;
        QCOMPARE(home.greeting(), greeting);
        QCOMPARE(home.accountLine(), QString::fromUtf8("Exam year: 2026 • Status: active"));
        QCOMPARE(home.subjects(), QStringList({"Use of English", "Physics"}));
    }

    void resumeOutcomes_data()
    {
        QTest::addColumn<bool>("result");
        QTest::addColumn<QVariant>("error");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("location");
        QTest::newRow("adopted") << true << QVariant() << "" << "/practice";
        QTest::newRow("refused with a text") << false << QVariant("There is no active practice to resume.")
                                             << "There is no active practice to resume." << "/home";
        // A refusal with no error text falls back to "Could not resume.".
        QTest::newRow("refused without a text") << false << QVariant() << "Could not resume." << "/home";
    }

    void resumeOutcomes()
    {
        QFETCH(bool, result);
        QFETCH(QVariant, error);
        QFETCH(QString, notice);
        QFETCH(QString, location);
        m_practice->state().resumeResult = result;
        if (error.isValid())
            m_practice->state().error = error.toString();
        HomeBackend home;
        // Waits for the banner so resume runs with an active session loaded.
        QVERIFY(waitUntil([&] { return settled(home) && home.hasSession(); }));
        // Holding keeps the resume call pending, so resuming() can be observed and the second call
        // made while the first is still running.
        m_practice->state().holding = true;
        home.resume();
        QVERIFY(home.resuming());
        home.resume(); // ignored while the first runs
        m_practice->release();
        QVERIFY(waitUntil([&] { return !home.resuming(); }));
        // A single "resume" call proves the second resume() was ignored.
        QCOMPARE(m_practice->state().calls, QStringList{"resume"});
        QCOMPARE(appRouter().location(), location);
        QCOMPARE(AppNotices::instance().showing() ? AppNotices::instance().text() : QString(), notice);
        if (result) {
            // Closing the practice screen asks for the session again.
            serveSession({{"success", true}, {"session", session({{"is_completed", true}})}});
            appRouter().pop();
            // Two requests: the one at construction and the refresh after pop.
            QVERIFY(waitUntil([&] { return m_api->requestsTo(kCurrent).size() == 2 && settled(home); }));
            QVERIFY(!home.hasSession());
        }
    }

    // Only closing the practice setup screen refreshes the banner; the other rows are opened and
    // closed to show they do not.
    void startPracticeRefreshesTheBannerWhenSetupCloses()
    {
        HomeBackend home;
        QVERIFY(waitUntil([&] { return settled(home); }));
        home.openRow("practice");
        QCOMPARE(appRouter().location(), QStringLiteral("/practice/setup"));
        serveSession({{"success", true}, {"session", session({{"mode", "untimed"}})}});
        appRouter().pop();
        QVERIFY(waitUntil([&] { return m_api->requestsTo(kCurrent).size() == 2 && settled(home); }));
        QCOMPARE(home.sessionDetail(), QString::fromUtf8("Untimed (with solutions) • Mathematics • Q3/40"));
        // The other rows do not refresh it.
        for (const char *row : {"documents", "results", "about"}) {
            home.openRow(row);
            appRouter().pop();
        }
        // Gives any stray refresh time to send its request before the count is checked.
        QTest::qWait(50);
        QCOMPARE(m_api->requestsTo(kCurrent).size(), 2);
    }

    void rowsLeadToTheirScreens_data()
    {
        QTest::addColumn<bool>("marketer");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("location");
        QTest::newRow("marketer dashboard") << true << "marketer" << "/marketer";
        QTest::newRow("become a marketer") << false << "marketer" << "/marketer/portal";
        QTest::newRow("documents") << false << "documents" << "/documents";
        QTest::newRow("past results") << false << "results" << "/results";
        QTest::newRow("about") << false << "about" << "/info";
    }

    void rowsLeadToTheirScreens()
    {
        QFETCH(bool, marketer);
        QFETCH(QString, row);
        QFETCH(QString, location);
        signIn("Ada Obi", marketer);
        HomeBackend home;
        QCOMPARE(home.isMarketer(), marketer);
        // Each row pushes its screen on top of home rather than replacing it, hence depth 2.
        home.openRow(row);
        QCOMPARE(appRouter().location(), location);
        QCOMPARE(appRouter().depth(), 2);
    }

    // userChanged is counted with >= 1 because a sign-in may emit it more than once.
    void marketerRowFollowsTheSignInState()
    {
        signIn("Ada Obi", false);
        HomeBackend home;
        QSignalSpy changed(&home, &HomeBackend::userChanged);
        signIn("Ada Obi", true);
        QVERIFY(changed.count() >= 1);
        QVERIFY(home.isMarketer());
    }

    // Logging out sends one logout request, resets the practice controller, signs the user out and
    // routes to /welcome.
    void logoutGoesToWelcome()
    {
        HomeBackend home;
        home.logout();
        QVERIFY(waitUntil([&] { return appRouter().location() == QStringLiteral("/welcome"); }));
        QVERIFY(!AuthNotifier::instance()->state().isSignedIn());
        QVERIFY(!home.hasUser());
        QCOMPARE(m_practice->state().calls, QStringList{"reset"});
        QCOMPARE(m_api->requestsTo("/app/v1/auth/logout").size(), 1);
    }

    // Destroying the backend while resume is held must leave routing and notices alone, first for
    // an adopted resume and then for a refused one, whose notice must not appear either.
    void leavingDuringResumeChangesNothing()
    {
        m_practice->state().resumeResult = true;
        m_practice->state().holding = true;
        auto home = std::make_unique<HomeBackend>();
        home->resume();
        home.reset();
        m_practice->release();
        // Lets the released resume finish before the checks.
        QTest::qWait(100);
        QCOMPARE(m_practice->state().calls, QStringList{"resume"});
        QCOMPARE(appRouter().location(), QStringLiteral("/home"));
        QCOMPARE(appRouter().depth(), 1);
        QVERIFY(!AppNotices::instance().showing());

        m_practice->state().resumeResult = false;
        m_practice->state().holding = true;
        home = std::make_unique<HomeBackend>();
        home->resume();
        home.reset();
        m_practice->release();
        QTest::qWait(100);
        QVERIFY(!AppNotices::instance().showing());
    }

    // With the logout request held and the backend destroyed, sign-out still completes once
    // released, but nothing routes to /welcome.
    void leavingDuringLogoutChangesNothing()
    {
        m_api->hold("/app/v1/auth/logout");
        auto home = std::make_unique<HomeBackend>();
        home->logout();
        QVERIFY(waitUntil([&] { return m_api->requestsTo("/app/v1/auth/logout").size() == 1; }));
        home.reset();
        m_api->release();
        QVERIFY(waitUntil([&] { return !AuthNotifier::instance()->state().isSignedIn(); }));
        // Gives a late navigation time to happen before the location is checked.
        QTest::qWait(50);
        QCOMPARE(appRouter().location(), QStringLiteral("/home"));
    }
};

TUVEK_QML_TEST_MAIN(HomeTest)
#include "tst_home.moc"
