/*
 * Tests the app's shell as a person gets it: one QML engine loads the root window once in
 * initTestCase, and the tests then drive the process-wide router and check the StackView, pages,
 * dialogs, notices and shared widgets through their QML properties. Every test shares that window
 * and the router's stack, so most start with go to reset the stack, and Qt Test runs the slots in
 * declaration order, which the splash tests rely on. The helpers read the StackView from the
 * window's stackView property and match its current page against the router's top entry, reading
 * scaffold entries through their routePath and routeArguments. Widget tests build inline QML
 * through create, which adds the QtQuick and Tuvek imports.
 */
#include "core/AppSettings.h"
#include "widgets/AppTheme.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "shell/AppStartup.h"
#include "shell/QmlModule.h"
#include "shell/ScreenPages.h"
#include "services/NotificationService.h"
#include "support/FakeClock.h"
#include "support/TestServer.h"
#include "features/splash/SplashBackend.h"

#include <QAnimationDriver>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include "support/QmlErrorGate.h"

using tuvek::AppRouter;
using tuvek::appRouter;

// The app root in a window, with the process-wide router, as a person would get it.
class TestShellUi : public QObject
{
    Q_OBJECT

    tuvek::test::TestServer m_server;
    // The splash screen's boot waits on this clock, which never moves: the splash stays until a test
    // moves on (its entrance is watched to the end).
    tuvek::test::FakeClock m_standStill;
    // Created only after the settings and the splash clock are in place, because loading the root
    // starts the splash screen's boot with them.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    // Null until prepareWindow has built the screens (initTestCase checks that), so this and the
    // helpers below are usable only after initTestCase.
    QQuickItem *stackView() const { return m_window->property("stackView").value<QQuickItem *>(); }
    QQuickItem *currentPage() const { return stackView()->property("currentItem").value<QQuickItem *>(); }
    // The StackView is busy while a transition runs; tests wait on this with QTRY_VERIFY before
    // they count pages or compare the top entry.
    bool settled() const { return !stackView()->property("busy").toBool(); }

    // What the router handed the current page: its own properties when the screen exists, else the
    // arguments listed by the scaffolding page.
    QVariant pageArgument(const char *name) const
    {
        QQuickItem *page = currentPage();
        // A scaffold entry is shown by a placeholder page that keeps the route's arguments in one
        // routeArguments map. For example, a sessionId of "abc" is read from that map rather than
        // from a property of a real screen.
        if (appRouter().topEntry().value("scaffold").toBool())
            return page->property("routeArguments").toMap().value(QString::fromLatin1(name));
        return page->property(name);
    }

    // Whether the StackView's current page is the router's top entry.
    bool showsTopEntry() const
    {
        const QVariantMap top = appRouter().topEntry();
        // Scaffold pages are all of one type, so they are told apart by the path they were given
        // rather than by class.
        if (top.value("scaffold").toBool())
            return currentPage()->property("routePath").toString() == top.value("path").toString();
        // A screen loaded from a QML file has a generated class name that begins with the file's
        // type name, so a prefix match identifies it.
        return QString(currentPage()->metaObject()->className()).startsWith(top.value("screen").toString());
    }

    // Returns null after printing the component's errors, so callers QVERIFY the result; the
    // unique_ptr destroys the object when the test slot returns.
    std::unique_ptr<QObject> create(const QByteArray &qml)
    {
        QQmlComponent component(m_engine.get());
        // The import lines are prepended so each snippet can name Tuvek types such as BrandHeader
        // or FocusInView directly.
        component.setData("import QtQuick\nimport Tuvek\n" + qml, QUrl("qrc:/Tuvek/test/Inline.qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errorString();
        return object;
    }

private slots:
    void initTestCase()
    {
        // The splash screen's boot asks the server for the version: keep that on loopback.
        tuvek::AppSettings settings = tuvek::AppSettings::instance();
        // Copy, change and store the settings back before prepareApplication and loadRoot, so the
        // splash boot reads the loopback base URL.
        settings.apiBase = m_server.baseUrl();
        tuvek::AppSettings::setInstance(settings);
        tuvek::prepareApplication();
        // Set before the engine exists so the first splash screen waits on the clock that never
        // moves.
        tuvek::SplashBackend::setDefaultClock(&m_standStill);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = tuvek::loadRoot(*m_engine);
        QVERIFY(m_window);
        // Fonts and screens are checked for absence here and presence after prepareWindow, which
        // shows they load only at that step.
        QVERIFY(!m_window->isVisible()); // shown only once its options are applied
        // Nothing but the backdrop before the first frame: no screens, no fonts of the app's own.
        QVERIFY(!m_window->property("stackView").value<QObject *>());
        QVERIFY(!QFontDatabase::families().contains("Poppins"));
        tuvek::prepareWindow(m_window);
        // The screens become ready asynchronously after prepareWindow, hence the wait before the
        // font checks.
        QTRY_VERIFY(m_window->property("screensReady").toBool());
        QVERIFY(QFontDatabase::families().contains("Poppins"));
        QVERIFY(QFontDatabase::families().contains("Material Icons"));
    }

    // Checks the window's size, minimum size, centring, locale and font after prepareWindow has
    // run in initTestCase.
    void windowIsPreparedAndCentred()
    {
        QCOMPARE(m_window->title(), QString("TUVEK JAMB AI"));
        QCOMPARE(m_window->size(), QSize(480, 800));
        QCOMPARE(m_window->minimumSize(), QSize(400, 600));
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->windowStates(), Qt::WindowNoState);
        const QRect area = m_window->screen()->availableGeometry();
        // The window is centred in the available area, and qMax keeps it at the area's edge when
        // the area is smaller. For example, an area of 1920 by 1040 at (0, 0) gives (720, 120).
        const QPoint expected(area.x() + qMax(0, (area.width() - 480) / 2),
                              area.y() + qMax(0, (area.height() - 800) / 2));
        // The platform may add its frame margins.
        QVERIFY2((m_window->position() - expected).manhattanLength() <= 4,
                 qPrintable(QString("at %1,%2").arg(m_window->x()).arg(m_window->y())));
        QCOMPARE(QLocale().name(), QString("en_US"));
        QCOMPARE(QGuiApplication::font().family(), QString("Poppins"));
    }

    // Depends on running before any test navigates: Qt Test calls the slots in the order they are
    // declared.
    void startsOnTheSplashScreen()
    {
        QCOMPARE(appRouter().location(), QString("/splash"));
        QCOMPARE(stackView()->property("depth").toInt(), 1);
        QVERIFY(QString(currentPage()->metaObject()->className()).startsWith("SplashScreen"));
    }

    // Waits for the real entrance to end, with 3000 ms of margin over its 1100 ms, and then checks
    // that every value has come to rest at its final value.
    void splashEntranceRunsOnce()
    {
        QQuickItem *splash = currentPage();
        QCOMPARE(splash->property("entranceDuration").toInt(), 1100);
        QTRY_VERIFY_WITH_TIMEOUT(!splash->property("entranceRunning").toBool(), 3000);
        QCOMPARE(splash->property("cardScale").toReal(), 1.0);
        QCOMPARE(splash->property("fade").toReal(), 1.0);
        QCOMPARE(splash->property("slide").toReal(), 0.0);
        // The card item's own scale is checked too, so the cardScale property is known to drive
        // what is drawn.
        QCOMPARE(splash->findChild<QQuickItem *>("logoCard")->scale(), 1.0);
    }

    void splashEntranceFollowsItsTimeline_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("fade");
        QTest::addColumn<double>("slide");
        // Card: 0.75 -> 1 over 1100 ms, cubic ease-out. Fade: 0 -> 1 over the first 660 ms, ease-out.
        // Words: 30 % of their height below their place until 385 ms, then up by 1100 ms, cubic ease-out.
        QTest::newRow("start") << 0 << 0.75 << 0.0 << 0.3;
        // Card at 330 ms: progress 0.3, cubic ease-out 1 - 0.7^3 = 0.657, so the scale is 0.75 +
        // 0.25 * 0.657 = 0.914.
        QTest::newRow("half of the fade") << 330 << 0.9143 << 0.802 << 0.3;
        QTest::newRow("slide begins") << 385 << 0.9313 << 0.88 << 0.3;
        // Words at 660 ms: (660 - 385) / 715 = 0.385 of their slide, eased 1 - 0.615^3 = 0.767,
        // which leaves 0.3 * 0.233 = 0.0699 of their height.
        QTest::newRow("fade ends") << 660 << 0.984 << 1.0 << 0.0699;
        QTest::newRow("end") << 1100 << 1.0 << 1.0 << 0.0;
    }
    void splashEntranceFollowsItsTimeline()
    {
        QFETCH(int, ms);
        QFETCH(double, scale);
        QFETCH(double, fade);
        QFETCH(double, slide);
        // The entrance is stopped and its timeline set to the moment under test, so the values never
        // depend on how fast the machine runs the animation timer.
        appRouter().go("/splash");
        QQuickItem *splash = currentPage();
        QVERIFY(QString(splash->metaObject()->className()).startsWith("SplashScreen"));
        QObject *entrance = splash->findChild<QObject *>("entrance");
        QObject *timeline = splash->findChild<QObject *>("entranceTimeline");
        QVERIFY(entrance && timeline);
        entrance->setProperty("running", false);
        // The timeline's progress covers the whole 1100 ms, so for example 385 ms becomes 0.35.
        timeline->setProperty("progress", ms / 1100.0);
        // Large enough for the four-digit rounding of the expected values in the table.
        const double tolerance = 0.02;
        QVERIFY2(qAbs(splash->property("cardScale").toDouble() - scale) < tolerance,
                 qPrintable(QString::number(splash->property("cardScale").toDouble())));
        QVERIFY2(qAbs(splash->property("fade").toDouble() - fade) < tolerance,
                 qPrintable(QString::number(splash->property("fade").toDouble())));
        QVERIFY2(qAbs(splash->property("slide").toDouble() - slide) < tolerance,
                 qPrintable(QString::number(splash->property("slide").toDouble())));
    }

    // Leaving the splash screen, the next screen takes input at once (no slide to wait for); other
    // replacements keep the stack's transition.
    void screenAfterTheSplashComesAtOnce_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("splash to welcome") << "/splash" << "/welcome" << true;
        QTest::newRow("splash to home") << "/splash" << "/home" << true;
        QTest::newRow("welcome to home slides") << "/welcome" << "/home" << false;
    }
    void screenAfterTheSplashComesAtOnce()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, atOnce);
        appRouter().go(from);
        // Waiting here keeps the first transition from still running when the second go is
        // checked.
        QTRY_VERIFY(settled());
        appRouter().go(to);
        // Read at once after go: a StackView that is not busy started no transition, which is what
        // atOnce expects.
        QCOMPARE(settled(), atOnce);
        QTRY_VERIFY(settled());
        QCOMPARE(appRouter().location(), to);
        QVERIFY(showsTopEntry());
    }

    // Checks that the StackView's depth follows push, pushReplacement and pop, and that a pushed
    // route's task resolves with the value given to pop.
    void stackViewMirrorsTheRouter()
    {
        appRouter().go("/home");
        QTRY_VERIFY(settled());
        auto task = appRouter().push("/results/abc");
        QTRY_VERIFY(settled());
        QCOMPARE(stackView()->property("depth").toInt(), 2);
        QVERIFY(showsTopEntry());
        QCOMPARE(pageArgument("sessionId").toString(), QString("abc"));
        appRouter().pushReplacement("/info");
        QTRY_VERIFY(settled());
        QCOMPARE(stackView()->property("depth").toInt(), 2);
        appRouter().pop(QString("closed"));
        QTRY_VERIFY(settled());
        QCOMPARE(stackView()->property("depth").toInt(), 1);
        // The task from the /results push resolves only when the page in its place is popped, even
        // though pushReplacement put /info there, and it carries pop's value.
        QCOMPARE(QCoro::waitFor(task), QVariant(QString("closed")));
    }

    // Issues the calls without waiting between them; the StackView must still end with the
    // router's stack.
    void rapidNavigationKeepsTheMirrorInStep()
    {
        appRouter().go("/home");
        auto first = appRouter().push("/info");
        auto second = appRouter().push("/results");
        appRouter().pushReplacement("/documents");
        appRouter().pop();
        auto third = appRouter().push("/notifications");
        // Router depth after the calls: home 1, info 2, results 3, documents replaces results 3,
        // pop 2, notifications 3.
        QTRY_VERIFY(settled());
        QCOMPARE(stackView()->property("depth").toInt(), appRouter().depth());
        QCOMPARE(appRouter().depth(), 3);
        QVERIFY(showsTopEntry());
        appRouter().go("/home");
        QTRY_VERIFY(settled());
        QCOMPARE(stackView()->property("depth").toInt(), 1);
    }

    void pagesForRouterEntries_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("file"); // the entry's QML: "built", "missing" (scaffold) or "broken"
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("icon"); // empty: the screen itself is shown
        QTest::addColumn<QString>("message");
        const QVariantMap session{{"sessionId", "abc"}};
        QTest::newRow("built screen") << "InfoScreen" << "built" << session << "" << "";
        QTest::newRow("not built yet") << "LaterScreen" << "missing" << QVariantMap() << "construction"
                                       << "LaterScreen is not built yet.";
        QTest::newRow("not built yet, with its argument")
            << "LaterScreen" << "missing" << session << "construction"
            << "LaterScreen is not built yet.\n\nsessionId: abc";
        QTest::newRow("fails to build") << "BrokenScreen" << "broken" << session << "error_outline"
                                        << "Could not build BrokenScreen:\n";
    }
    // Builds one router entry by hand for each case and checks the component-and-properties pair
    // that ScreenPages::pageFor returns for it.
    void pagesForRouterEntries()
    {
        QFETCH(QString, screen);
        QFETCH(QString, file);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, icon);
        QFETCH(QString, message);
        QTemporaryDir dir;
        AppRouter::Entry entry;
        entry.path = "/later";
        entry.screen = screen;
        entry.properties = arguments;
        // Only an entry with no QML file is marked as a scaffold; a broken file goes through the
        // normal path and has to fail there.
        entry.scaffold = file == "missing";
        if (file == "built") {
            entry.source = AppRouter::locateScreen(screen);
        } else if (file == "missing") {
            entry.source = AppRouter::scaffoldSource();
        } else {
            QFile broken(dir.filePath("BrokenScreen.qml"));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            // An unclosed Item block, so compiling this file fails.
            broken.write("import QtQuick\nItem {");
            broken.close();
            entry.source = QUrl::fromLocalFile(broken.fileName());
            // The router's warning for the failed build is declared in advance, so it is expected
            // rather than reported as a test failure.
            tuvek::test::expectQmlError(QtWarningMsg, QRegularExpression("^\\[Router\\] Could not build BrokenScreen: "));
        }

        // The first element is the component to show and the second holds its initial properties.
        const QVariantList page = tuvek::ScreenPages::pageFor(*m_engine, entry);
        QCOMPARE(page.size(), 2);
        auto *component = qobject_cast<QQmlComponent *>(page.at(0).value<QObject *>());
        QVERIFY(component);
        QVERIFY(component->isReady());
        const QVariantMap properties = page.at(1).toMap();
        // An empty icon means the real screen is loaded with the route's arguments passed through
        // unchanged.
        if (icon.isEmpty()) {
            QCOMPARE(component->url(), entry.source);
            QCOMPARE(properties, arguments);
        } else {
            // A screen that fails to build also falls back to the scaffold page, with the
            // error_outline icon and the compiler's problem text in its message.
            QCOMPARE(component->url(), AppRouter::scaffoldSource());
            QCOMPARE(properties.value("routePath").toString(), QString("/later"));
            QCOMPARE(properties.value("screenName").toString(), screen);
            QCOMPARE(properties.value("routeArguments").toMap(), arguments);
            QCOMPARE(properties.value("icon").toString(), icon);
            const QString shown = properties.value("message").toString();
            if (file == "broken") {
                // The message starts with the fixed text and still lists the arguments at its end,
                // so the problem text comes between them.
                QVERIFY2(shown.startsWith(message) && shown.endsWith("\n\nsessionId: abc"), qPrintable(shown));
                QVERIFY(shown.contains(properties.value("problem").toString()));
                QVERIFY(!properties.value("problem").toString().isEmpty());
            } else {
                QCOMPARE(shown, message);
                QVERIFY(properties.value("problem").toString().isEmpty());
            }
        }
        // The component is deleted here, before the temporary directory holding the broken file is
        // removed.
        delete component;
    }

    void qmlCanWaitForAPushedScreen()
    {
        appRouter().go("/home");
        // The push happens inside Component.onCompleted, so it has already taken place when create
        // returns.
        auto waiter = create("Item { property var result: \"pending\"\n"
                             "Component.onCompleted: AppRouter.pushFromQml(\"/info\").then(function (r) { result = r }) }");
        QVERIFY(waiter);
        QCOMPARE(appRouter().location(), QString("/info"));
        // The promise does not settle until the pushed screen is popped.
        QCOMPARE(waiter->property("result").toString(), QString("pending"));
        appRouter().pop(QString("answer"));
        QTRY_COMPARE(waiter->property("result").toString(), QString("answer"));
    }

    void loginShowsTheMessageOnlyWhenGiven()
    {
        // The second argument to go reaches the login screen as its message.
        appRouter().go("/login", QString("Your session has ended. Please log in again."));
        QTRY_VERIFY(settled());
        QCOMPARE(pageArgument("message").toString(), QString("Your session has ended. Please log in again."));
        // A later go without a message must not carry over the earlier one.
        appRouter().go("/login");
        QTRY_VERIFY(settled());
        QVERIFY(pageArgument("message").toString().isEmpty());
    }

    void goClosesOpenDialogs()
    {
        appRouter().go("/home");
        QTRY_VERIFY(settled());
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick.Controls\nDialog { title: \"Open\"; modal: true }", QUrl());
        // The dialog is given the page both as its visual parent and as its QObject parent, so it
        // is destroyed with the page.
        QObject *dialog = component.createWithInitialProperties({{"parent", QVariant::fromValue(currentPage())}});
        QVERIFY(dialog);
        dialog->setParent(currentPage());
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The guard turns null if go destroys the page and the dialog with it.
        QPointer<QObject> guard(dialog);
        appRouter().go("/login", QString("Signed out"));
        // Right after go, the dialog is either gone, hidden or no longer opened; the next line
        // waits out any closing transition.
        QVERIFY(!guard || !guard->property("visible").toBool() || !guard->property("opened").toBool());
        QTRY_VERIFY(!guard || !guard->property("visible").toBool());
    }

    // Durations are in milliseconds: the 50 ms notice replaces the 60 s one and then expires on
    // its own.
    void noticesShowForTheirTimeAndReplaceEachOther()
    {
        auto *bar = m_window->findChild<QQuickItem *>("notice");
        QVERIFY(bar);
        tuvek::AppNotices::instance().show("Welcome back", 60000);
        QVERIFY(bar->property("showing").toBool());
        QCOMPARE(bar->property("text").toString(), QString("Welcome back"));
        tuvek::AppNotices::instance().show("Could not load messages.", 50);
        QCOMPARE(bar->property("text").toString(), QString("Could not load messages."));
        appRouter().go("/home"); // notices outlive navigation
        QVERIFY(bar->property("showing").toBool());
        QTRY_VERIFY(!bar->property("showing").toBool());
        // A notice with only whitespace in it is not shown.
        tuvek::AppNotices::instance().show("   ");
        QVERIFY(!bar->property("showing").toBool());
    }

    void appDialogClosesOnGo()
    {
        appRouter().go("/home");
        QTRY_VERIFY(settled());
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick.Controls\nimport Tuvek\n"
                          "AppDialog { title: \"Submit anyway?\"; closePolicy: Popup.NoAutoClose\n"
                          "  property string seen\n"
                          "  onAboutToHide: seen = AppRouter.location }",
                          QUrl("qrc:/Tuvek/test/Dialog.qml"));
        QPointer<QObject> dialog = component.createWithInitialProperties(
            {{"parent", QVariant::fromValue(currentPage())}});
        QVERIFY2(dialog, qPrintable(component.errorString()));
        dialog->setParent(currentPage());
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Popups take the theme from the root window: its palette and the application font's size.
        const tuvek::AppThemeData *theme = tuvek::AppTheme::instance().light();
        auto *palette = dialog->property("palette").value<QObject *>();
        QVERIFY(palette);
        QCOMPARE(palette->property("windowText").value<QColor>(), theme->text);
        QCOMPARE(palette->property("button").value<QColor>(), theme->primary);
        // The dialog has to inherit the root window's light theme rather than defaults.
        QCOMPARE(dialog->property("font").value<QFont>().pixelSize(), theme->bodySize);
        appRouter().go("/login");
        // Code woken by the closing dialog already sees the new location.
        QCOMPARE(dialog->property("seen").toString(), QString("/login"));
        QTRY_VERIFY(!dialog || !dialog->property("visible").toBool());
    }

    // The back button shows only when showBack is set, no leading item is given and a screen lies
    // below to go back to.
    void backButtonRule_data()
    {
        QTest::addColumn<bool>("showBack");
        QTest::addColumn<bool>("withLeading");
        QTest::addColumn<bool>("stacked"); // a screen below to go back to
        QTest::addColumn<bool>("backShown");
        QTest::newRow("first route") << true << false << false << false;
        QTest::newRow("stacked route") << true << false << true << true;
        QTest::newRow("showBack off") << false << false << true << false;
        QTest::newRow("leading replaces back") << true << true << true << false;
        QTest::newRow("leading without showBack") << false << true << false << false;
    }
    void backButtonRule()
    {
        QFETCH(bool, showBack);
        QFETCH(bool, withLeading);
        QFETCH(bool, stacked);
        QFETCH(bool, backShown);
        appRouter().go("/home");
        // The push's task is kept until the end of the row.
        auto task = stacked ? std::optional(appRouter().push("/info")) : std::nullopt;
        const QByteArray leading = withLeading ? "leading: Item { objectName: \"custom\"; implicitWidth: 30 }" : "";
        auto header = create("BrandHeader { title: \"Messages\"; showBack: " + QByteArray(showBack ? "true" : "false")
                             + "; " + leading + " }");
        QVERIFY(header);
        QCOMPARE(header->property("backButtonShown").toBool(), backShown);
        QCOMPARE(header->findChild<QQuickItem *>("backButton")->isVisible(), backShown);
        if (withLeading) {
            auto *custom = header->findChild<QQuickItem *>("custom");
            QVERIFY(custom);
            QVERIFY(custom->isVisible());
        }
        if (backShown) {
            // The back button closes the current screen.
            QMetaObject::invokeMethod(header->findChild<QQuickItem *>("backButton"), "clicked");
            QCOMPARE(appRouter().location(), QString("/home"));
        }
        // Resets the router for the next row, whether or not a back button was shown.
        appRouter().go("/home");
    }

    void logoFallsBackToTheInitialTile_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("asset") << QByteArray() << false;
        QTest::newRow("missing asset") << QByteArray("source: \"qrc:/Tuvek/assets/missing.png\"") << true;
        // A QML file is not an image, so loading it fails in the same way as a missing asset.
        QTest::newRow("unreadable file") << QByteArray("source: \"qrc:/Tuvek/shell/Main.qml\"") << true;
    }
    void logoFallsBackToTheInitialTile()
    {
        QFETCH(QByteArray, source);
        QFETCH(bool, fallback);
        if (fallback)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        auto logo = create("BrandLogo { size: LogoSize.Lg; " + source + " }");
        QVERIFY(logo);
        // A status of 2 is Image.Loading; the result is only known once loading has ended either
        // way.
        QTRY_VERIFY(logo->property("status").toInt() != 2); // the image loads off the UI thread
        QCOMPARE(logo->property("showsFallback").toBool(), fallback);
        auto *tile = logo->findChild<QQuickItem *>("logoFallback");
        QCOMPARE(tile->isVisible(), fallback);
        QCOMPARE(tile->width(), 88.0);
        QCOMPARE(tile->height(), 88.0);
        // The Lg tile is 88 px square with corners at 22 % of its size, 19.36 px.
        QCOMPARE(tile->property("radius").toReal(), 88 * 0.22);
    }

    // The action button shows only when both a label and an action are given.
    void emptyStateButtonNeedsLabelAndAction_data()
    {
        QTest::addColumn<QByteArray>("args");
        QTest::addColumn<bool>("button");
        QTest::newRow("label and action") << QByteArray("actionLabel: \"Retry\"; action: function() {}") << true;
        QTest::newRow("label only") << QByteArray("actionLabel: \"Retry\"") << false;
        QTest::newRow("action only") << QByteArray("action: function() {}") << false;
    }
    void emptyStateButtonNeedsLabelAndAction()
    {
        QFETCH(QByteArray, args);
        QFETCH(bool, button);
        auto state = create("EmptyState { title: \"No messages\"; message: \"Nothing yet.\"; " + args + " }");
        QVERIFY(state);
        QCOMPARE(state->findChild<QQuickItem *>("emptyStateAction")->isVisible(), button);
    }

    // The one rule that brings an item into view, called from QML as the screens call it: a column
    // 200 high over content 1000 high (it scrolls from 0 to 800), the item at `top`, `height` high.
    void scrollIntoViewRule_data()
    {
        QTest::addColumn<qreal>("start");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<QByteArray>("extra"); // further arguments after the item
        QTest::addColumn<qreal>("expected");
        QTest::newRow("inside: stays") << 100.0 << 150.0 << 40.0 << QByteArray() << 100.0;
        QTest::newRow("above: its top, 8 above") << 300.0 << 100.0 << 40.0 << QByteArray() << 92.0;
        QTest::newRow("below: its bottom, 8 below") << 0.0 << 400.0 << 40.0 << QByteArray() << 248.0;
        QTest::newRow("partly below") << 100.0 << 280.0 << 40.0 << QByteArray() << 128.0;
        QTest::newRow("larger than the view: its top") << 0.0 << 300.0 << 300.0 << QByteArray() << 292.0;
        QTest::newRow("larger, top shown: its top") << 250.0 << 300.0 << 300.0 << QByteArray() << 292.0;
        QTest::newRow("at the top end: clamped") << 300.0 << 4.0 << 40.0 << QByteArray() << 0.0;
        QTest::newRow("at the bottom end: clamped") << 0.0 << 960.0 << 40.0 << QByteArray() << 800.0;
        QTest::newRow("margin 30 above") << 300.0 << 100.0 << 40.0 << QByteArray(", 30") << 70.0;
        QTest::newRow("margin 30 below") << 0.0 << 400.0 << 40.0 << QByteArray(", 30") << 270.0;
        // The item at 110..150 is fully inside 100..300, so it stays even though the margin of 30
        // would reach above the view.
        QTest::newRow("margin 30, inside: stays") << 100.0 << 110.0 << 40.0 << QByteArray(", 30") << 100.0;
        // An area under the item comes with it: in view or not, by its own bottom edge.
        QTest::newRow("96 under, item shown, area not") << 100.0 << 200.0 << 40.0 << QByteArray(", 0, 96") << 136.0;
        QTest::newRow("96 under, all shown: stays") << 100.0 << 150.0 << 40.0 << QByteArray(", 0, 96") << 100.0;
        QTest::newRow("96 under, clamped") << 0.0 << 900.0 << 40.0 << QByteArray(", 0, 96") << 800.0;
    }
    void scrollIntoViewRule()
    {
        QFETCH(qreal, start);
        QFETCH(qreal, top);
        QFETCH(qreal, height);
        QFETCH(QByteArray, extra);
        QFETCH(qreal, expected);
        auto view = create("Flickable { width: 100; height: 200; contentWidth: 100; contentHeight: 1000\n"
                           "  function bring() { FocusInView.scrollIntoView(target" + extra + ") }\n"
                           "  Rectangle { id: target; width: 100; y: " + QByteArray::number(top)
                           + "; height: " + QByteArray::number(height) + " } }");
        QVERIFY(view);
        view->setProperty("contentY", start);
        // Confirms the starting offset was accepted as given, so the later result depends only on
        // the call.
        QCOMPARE(view->property("contentY").toReal(), start);
        QMetaObject::invokeMethod(view.get(), "bring");
        QCOMPARE(view->property("contentY").toReal(), expected);
        // Only the vertical offset may change.
        QCOMPARE(view->property("contentX").toReal(), 0.0);
    }

    // What has just appeared is placed by its layout before it is measured: the column's filler shows
    // and pushes the item down in the same call.
    void scrollIntoViewPlacesWhatJustAppeared()
    {
        auto view = create("import QtQuick.Layouts\n"
                           "Flickable { width: 100; height: 200; contentWidth: 100\n"
                           "  contentHeight: column.implicitHeight + 100\n"
                           "  function showAndBring() { filler.visible = true; FocusInView.scrollIntoView(target) }\n"
                           "  ColumnLayout { id: column; width: 100; spacing: 0\n"
                           "    Rectangle { id: filler; visible: false; Layout.preferredHeight: 500 }\n"
                           "    Rectangle { id: target; Layout.preferredHeight: 40 } } }");
        QVERIFY(view);
        QMetaObject::invokeMethod(view.get(), "showAndBring");
        // The filler adds 500 above the 40-high item, plus the margin of 8, minus the view's 200:
        // 348. This is only reached if the layout is updated within the same call.
        QCOMPARE(view->property("contentY").toReal(), 500 + 40 + 8 - 200.0);
    }

    // Registering a token on this platform returns a task that is ready at once, after init has
    // logged that push is disabled.
    void notificationsAreInactive()
    {
        QTest::ignoreMessage(QtInfoMsg, "[Notifications] Push disabled on this platform.");
        tuvek::NotificationService::instance().init();
        auto registration = tuvek::NotificationService::instance().registerToken();
        QVERIFY(registration.isReady());
    }
};

// Test entry point; the macro comes from QmlErrorGate.h.
TUVEK_QML_TEST_MAIN(TestShellUi)
#include "tst_shell_ui.moc"
