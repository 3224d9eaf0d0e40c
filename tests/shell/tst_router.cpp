/*
 * Tests the app's router: matching paths against its fixed route table, and the stack that go,
 * push, pushReplacement and pop keep. Each router here is built with a locator that turns a screen
 * name into a test qrc URL, or into an empty URL for screens listed as missing. A push returns a
 * QCoro task that finishes with the value its entry is popped with. The task finishes with an
 * empty QVariant when the entry is removed some other way or the path is unknown. Failed
 * navigation leaves the stack unchanged and reports itself through a signal, a warning and
 * lastError.
 */
#include "shell/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

using tuvek::AppRouter;

namespace {
// A router whose screens are all "built" except the ones listed as missing.
AppRouter::ScreenLocator locatorWithout(QStringList missing)
{
    // The list is captured by value, so the lambda stays valid after the call returns. An empty
    // URL stands for a screen that is not built yet.
    return [missing](const QString &screen) {
        return missing.contains(screen) ? QUrl() : QUrl(QStringLiteral("qrc:/test/%1.qml").arg(screen));
    };
}

// Lists the entries' paths from the bottom of the stack to the top, so the first one is the
// starting screen.
QStringList paths(const AppRouter &router)
{
    QStringList out;
    for (const auto &e : router.stack())
        out << e.path;
    return out;
}
} // namespace

class TestRouter : public QObject
{
    Q_OBJECT
private slots:
    // Beyond the one-to-one routes, the rows fix these rules. A trailing slash is ignored. "/" is
    // the start location. Parameters are percent-decoded, so %2F becomes a slash inside the id. An
    // empty id falls back to the list route. Extra segments, a missing leading slash or a
    // different case match nothing.
    void matching_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("screen"); // empty: no route
        QTest::addColumn<QVariantMap>("parameters");
        const QVariantMap none;
        QTest::newRow("/splash") << "/splash" << "SplashScreen" << none;
        QTest::newRow("/welcome") << "/welcome" << "WelcomeScreen" << none;
        QTest::newRow("/guest-info") << "/guest-info" << "GuestInfoScreen" << none;
        QTest::newRow("/login") << "/login" << "LoginScreen" << none;
        QTest::newRow("/signup") << "/signup" << "SignupFormScreen" << none;
        QTest::newRow("/home") << "/home" << "HomeScreen" << none;
        QTest::newRow("/practice/setup") << "/practice/setup" << "PracticeSetupScreen" << none;
        QTest::newRow("/practice") << "/practice" << "PracticeScreen" << none;
        QTest::newRow("/practice/results") << "/practice/results" << "ResultsScreen" << none;
        QTest::newRow("/practice/review") << "/practice/review" << "ReviewScreen" << none;
        QTest::newRow("/documents") << "/documents" << "DocumentListScreen" << none;
        QTest::newRow("/results") << "/results" << "PastResultsScreen" << none;
        QTest::newRow("/results/abc") << "/results/abc" << "ResultDetailScreen"
                                      << QVariantMap{{"sessionId", "abc"}};
        QTest::newRow("/marketer") << "/marketer" << "MarketerScreen" << none;
        QTest::newRow("/marketer/portal") << "/marketer/portal" << "MarketerPortalScreen" << none;
        QTest::newRow("/notifications") << "/notifications" << "NotificationsScreen" << none;
        QTest::newRow("/info") << "/info" << "InfoScreen" << none;

        QTest::newRow("encoded parameter") << "/results/a%20b%2Fc" << "ResultDetailScreen"
                                           << QVariantMap{{"sessionId", "a b/c"}};
        QTest::newRow("trailing slash") << "/home/" << "HomeScreen" << none;
        QTest::newRow("root is the initial location") << "/" << "SplashScreen" << none;
        QTest::newRow("results with empty id is the list") << "/results/" << "PastResultsScreen" << none;
        QTest::newRow("unknown") << "/nowhere" << "" << none;
        QTest::newRow("too deep") << "/results/abc/def" << "" << none;
        QTest::newRow("prefix only") << "/practice/setup/x" << "" << none;
        QTest::newRow("no leading slash") << "home" << "" << none;
        QTest::newRow("case matters") << "/Home" << "" << none;
    }
    void matching()
    {
        QFETCH(QString, path);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, parameters);
        // A failed match has an empty screen and no parameters, which is what the rows with an
        // empty screen compare against.
        const auto m = AppRouter::match(path);
        QCOMPARE(m.isValid(), !screen.isEmpty());
        QCOMPARE(m.screen, screen);
        QCOMPARE(m.parameters, parameters);
    }

    // Both the count and the positions are checked, so any route added, removed or moved fails
    // here. "/practice/drill" is last, and no matching row covers it.
    void tableHasTheEighteenRoutesInOrder()
    {
        const auto &routes = AppRouter::routes();
        QCOMPARE(routes.size(), 18);
        QCOMPARE(routes.first().pattern, QString("/splash"));
        QCOMPARE(routes.at(12).pattern, QString("/results/:sessionId"));
        QCOMPARE(routes.at(16).pattern, QString("/info"));
        QCOMPARE(routes.last().pattern, QString("/practice/drill"));
    }

    void startsOnSplash()
    {
        // A new router already holds the splash entry. Being alone, it cannot be popped.
        AppRouter router(locatorWithout({}));
        QCOMPARE(paths(router), QStringList{"/splash"});
        QVERIFY(!router.canGoBack());
    }

    // Three stack changes are counted here: two pushes and the go that replaced the whole stack.
    void goReplacesTheStackAndEndsWaitingPushes()
    {
        AppRouter router(locatorWithout({}));
        QSignalSpy changes(&router, &AppRouter::stackChanged);
        auto first = router.push("/home");
        auto second = router.push("/results/abc");
        QCOMPARE(paths(router), (QStringList{"/splash", "/home", "/results/abc"}));
        QVERIFY(router.canGoBack());

        QVERIFY(router.go("/welcome"));
        QCOMPARE(paths(router), QStringList{"/welcome"});
        QVERIFY(!router.canGoBack());
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes.last().first().value<AppRouter::Operation>(), AppRouter::Go);
        // Screens removed by go close without a result.
        QCOMPARE(QCoro::waitFor(first), QVariant());
        QCOMPARE(QCoro::waitFor(second), QVariant());
    }

    void pushCompletesWithThePoppedResult()
    {
        AppRouter router(locatorWithout({}));
        // The task stays pending until this entry leaves the stack. Popping it with 42 gives the
        // task 42.
        auto task = router.push("/practice/setup");
        QCOMPARE(router.depth(), 2);
        QVERIFY(!task.isReady());
        QVERIFY(router.pop(QVariant(42)));
        QCOMPARE(router.depth(), 1);
        QCOMPARE(QCoro::waitFor(task), QVariant(42));
    }

    // Each task belongs to its own entry. Popping the inner entry leaves the outer task pending. A
    // pop with no value finishes the outer task with an empty QVariant.
    void nestedPushesCompleteInTheirOwnOrder()
    {
        AppRouter router(locatorWithout({}));
        auto outer = router.push("/home");
        auto inner = router.push("/info");
        QVERIFY(router.pop(QString("inner")));
        QCOMPARE(QCoro::waitFor(inner), QVariant(QString("inner")));
        QVERIFY(!outer.isReady());
        QVERIFY(router.pop());
        QCOMPARE(QCoro::waitFor(outer), QVariant());
    }

    // The replacement takes over the pending task of the entry it replaces. Popping "/marketer"
    // therefore finishes the task that was started for "/marketer/portal".
    void pushReplacementTakesOverTheWaitingPush()
    {
        AppRouter router(locatorWithout({}));
        QSignalSpy changes(&router, &AppRouter::stackChanged);
        auto task = router.push("/marketer/portal");
        QVERIFY(router.pushReplacement("/marketer"));
        QCOMPARE(paths(router), (QStringList{"/splash", "/marketer"}));
        QCOMPARE(changes.last().first().value<AppRouter::Operation>(), AppRouter::ReplaceTop);
        QVERIFY(!task.isReady());
        QVERIFY(router.pop(QString("done")));
        QCOMPARE(QCoro::waitFor(task), QVariant(QString("done")));
    }

    // The bottom entry is never removed. pop returns false and emits no stack change.
    void firstScreenIsNeverPopped()
    {
        AppRouter router(locatorWithout({}));
        QSignalSpy changes(&router, &AppRouter::stackChanged);
        QVERIFY(!router.pop());
        QCOMPARE(paths(router), QStringList{"/splash"});
        QCOMPARE(changes.size(), 0);
    }

    // Each of the three calls fails without touching the stack. go and pushReplacement return
    // false. push returns a task that is already finished with an empty result. Each failure emits
    // navigationFailed with its path. lastError holds the latest failing path.
    void unknownPathChangesNothing()
    {
        AppRouter router(locatorWithout({}));
        router.push("/home");
        QSignalSpy failures(&router, &AppRouter::navigationFailed);
        QSignalSpy changes(&router, &AppRouter::stackChanged);
        // ignoreMessage also makes the test fail if the expected warning is never printed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No screen for \"/nowhere\""));
        QVERIFY(!router.go("/nowhere"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No screen for \"/elsewhere\""));
        auto task = router.push("/elsewhere");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No screen"));
        QVERIFY(!router.pushReplacement("/results/a/b"));
        QCOMPARE(paths(router), (QStringList{"/splash", "/home"}));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(failures.size(), 3);
        QCOMPARE(failures.first().first().toString(), QString("/nowhere"));
        QVERIFY(router.lastError().contains("/results/a/b"));
        QVERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), QVariant());
    }

    // The extra becomes a "message" property only on /login, and only when it is text. Other
    // routes drop it. Path parameters still become properties.
    void loginMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("login with message") << "/login" << QVariant("Your session has ended.")
                                            << QVariantMap{{"message", "Your session has ended."}};
        QTest::newRow("login without message") << "/login" << QVariant() << QVariantMap();
        QTest::newRow("login with a non-text extra") << "/login" << QVariant::fromValue(QVariantList{1, 2})
                                                     << QVariantMap();
        QTest::newRow("other routes take no extra") << "/home" << QVariant("ignored") << QVariantMap();
        QTest::newRow("path parameter") << "/results/s-77" << QVariant("ignored")
                                        << QVariantMap{{"sessionId", "s-77"}};
    }
    void loginMessage()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, extra);
        QFETCH(QVariantMap, properties);
        AppRouter router(locatorWithout({}));
        // The same properties must come out of go, push and pushReplacement, and topEntry must
        // expose them as a map.
        QVERIFY(router.go(path, extra));
        QCOMPARE(router.stack().last().properties, properties);
        auto task = router.push(path, extra);
        QCOMPARE(router.stack().last().properties, properties);
        QVERIFY(router.pushReplacement(path, extra));
        QCOMPARE(router.stack().last().properties, properties);
        QCOMPARE(router.topEntry().value("properties").toMap(), properties);
    }

    // When the locator gives an empty URL, the entry is flagged as scaffold and loads
    // scaffoldSource() instead. A built screen gets its own URL.
    void screensNotBuiltYetShowTheScaffold()
    {
        AppRouter router(locatorWithout({"HomeScreen"}));
        router.go("/home");
        QVERIFY(router.stack().last().scaffold);
        QCOMPARE(router.stack().last().source, AppRouter::scaffoldSource());
        router.go("/login", "hello");
        QVERIFY(!router.stack().last().scaffold);
        QCOMPARE(router.stack().last().source, QUrl("qrc:/test/LoginScreen.qml"));
    }

    void screensAreFoundAmongTheFeatureFiles()
    {
        // This looks in the app's real resources rather than the test locator. An unknown name
        // gives an empty URL.
        QCOMPARE(AppRouter::locateScreen("SplashScreen"), QUrl("qrc:/Tuvek/features/splash/SplashScreen.qml"));
        QCOMPARE(AppRouter::locateScreen("NoSuchScreen"), QUrl());
    }
};

// A QTEST_GUILESS_MAIN is enough, because only routing state is tested and no window is created.
QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
