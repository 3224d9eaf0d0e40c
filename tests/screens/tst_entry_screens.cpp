// The marketer portal and the welcome screen in the app's real window, driven by the mouse and the
// keyboard: a log-in the server refuses in a 2xx reply shows the server's words and leaves the stored
// marketer session as it was; a new error on a short window comes into view with the button under it;
// Return while a log-in runs sends no second one; and pressing "Log in" while a demo is starting never
// leaves the demo adopted and unseen.
#include "HomeFixture.h"

#include "core/ApiClient.h"
#include "core/AppSettings.h"
#include "core/Preferences.h"
#include "services/marketer/MarketerInboxService.h"
#include "shell/AppRouter.h"
#include "widgets/AppTheme.h"
#include "support/RootWindow.h"
#include "support/ScreenQuery.h"
#include "support/WindowInput.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;
using namespace Qt::StringLiterals;

namespace {
// Endpoint paths that act as keys into the scripted API. Tests register a reply per path, hold a
// path's replies, and count the requests it saw by the same string.
const QString kLogin = u"/app/v1/marketer/login"_s;
const QString kStatus = u"/app/v1/marketer/status"_s;

// Builds a successful log-in body carrying both tokens and a marketer object. The refresh token is
// derived from the access token: access "new" gives refresh "new-refresh". Only the access token
// is checked afterwards, in the Return test.
QJsonObject loginReply(qint64 id, const QString &access)
{
    return {{"success", true}, {"access_token", access}, {"refresh_token", access + u"-refresh"_s},
            {"marketer", QJsonObject{{"id", id}, {"name", "Bola Adeyemi"}}}};
}
} // namespace

class EntryScreensTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // One scripted server serves the whole test case. Its recorded requests are cleared in init,
    // so each test counts only its own requests.
    std::unique_ptr<ScriptedApi> m_api;
    // Obtained from installApi. The app keeps its marketer tokens here, and init empties the map
    // before every test so token checks start from nothing.
    MemorySecureStorage *m_storage = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Comes from openAppWindow and belongs to m_engine, so it is only valid while the engine
    // lives.
    QQuickWindow *m_window = nullptr;

    // item searches through findOnCurrentScreen, while inWindow uses findInWindow. The demo test
    // needs inWindow for the demo sheet's mode button.
    QQuickItem *item(const QString &name) const { return qobject_cast<QQuickItem *>(findOnCurrentScreen(m_window, name)); }
    QQuickItem *inWindow(const QString &name) const { return qobject_cast<QQuickItem *>(findInWindow(m_window, name)); }
    // QTest::mouseClick takes window coordinates, so the target's centre is first mapped from item
    // space to the scene. The wait for visible and enabled keeps the click from landing during a
    // transition.
    void clickItem(QQuickItem *target)
    {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible() && target->isEnabled());
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
    }
    // The router must accept the path. Waiting for screensSettled stops later clicks from hitting
    // a screen that is still moving in. requestActivate makes the window receive the key events
    // that follow.
    void open(const QString &path)
    {
        QVERIFY(appRouter().go(path));
        QTRY_VERIFY(screensSettled(m_window));
        m_window->requestActivate();
    }
    // Clicks into a field and types `text`.
    void typeInto(const QString &field, const QString &text)
    {
        // The named item is a labelled wrapper. The real input it holds is read from its "field"
        // property and clicked to give it focus.
        QQuickItem *labelled = item(field);
        QVERIFY2(labelled, qPrintable(field));
        auto *input = labelled->property("field").value<QQuickItem *>();
        clickItem(input);
        QTRY_VERIFY(input->hasActiveFocus());
        // Each character is sent through toLatin1, so only Latin-1 text can be typed this way.
        // Phone numbers and passwords used here are plain ASCII.
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

private Q_SLOTS:
    // Runs once. It installs the scripted API, configures the client against it, registers a fixed
    // status reply shared by every test, and then opens the app window. A null window fails with
    // the text that openAppWindow wrote into failure.
    void initTestCase()
    {
        m_api = std::make_unique<ScriptedApi>();
        m_storage = installApi(m_api->baseUrl(), m_folder);
        // Replies are held back on purpose here: a loaded machine must not turn them into time-outs.
        ApiClient::Config config;
        config.baseUrl = m_api->baseUrl();
        // A connect timeout of 5 s and a receive timeout of 60 s leave room for replies that tests
        // deliberately hold on the server.
        config.connectTimeout = std::chrono::milliseconds(5000);
        config.receiveTimeout = std::chrono::milliseconds(60000);
        ApiClient::configureForTesting(config);
        m_api->on(kStatus, [](const SeenRequest &) {
            return ApiReply::json({{"success", true},
                                   {"marketer", QJsonObject{{"name", "Bola Adeyemi"}, {"status_label", "Freelance Marketer"}}},
                                   {"statement", QJsonObject{}}});
        });
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QString failure;
        m_window = openAppWindow(*m_engine, m_api->baseUrl(), failure, AppStart::RoutedOn);
        QVERIFY2(m_window, qPrintable(failure));
    }
    void cleanupTestCase()
    {
        // Returns to the welcome screen first. The engine is then reset before the API, so the
        // window's objects are gone before the server they call goes away.
        appRouter().go(u"/welcome"_s);
        m_engine.reset();
        m_api.reset();
    }
    // Only requests and stored values are reset here. The router, AppTheme and
    // MarketerInboxService singletons carry over between tests, so each test sets up whatever it
    // relies on.
    void init()
    {
        m_api->requests.clear();
        m_storage->values.clear();
    }

    void refusedLogInShowsTheServersWordsAndKeepsTheSession_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("error");
        // A 2xx reply whose success flag is false, with the text that must appear unchanged under
        // the form.
        QTest::newRow("2xx refusal") << QJsonObject{{"success", false}, {"detail", QJsonObject{{"message", "Wrong phone or password."}}}}
                                     << "Wrong phone or password.";
        // Success is true but the marketer object is missing. The generic error must appear, and
        // the "half" token must not be written to storage.
        QTest::newRow("tokens without the marketer") << QJsonObject{{"success", true}, {"access_token", "half"}}
                                                     << "Something went wrong. Please try again.";
    }
    void refusedLogInShowsTheServersWordsAndKeepsTheSession()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, error);
        // Marketer 5 is signed in here and has read up to message 12.
        m_storage->values.insert(u"marketer_access_token"_s, u"old"_s);
        // Owner 5 with message 12 seen. lastSeenId must still be 12 afterwards, so a refused
        // log-in does not reset the inbox.
        MarketerInboxService::instance().adoptOwner(5);
        MarketerInboxService::instance().markSeen(12);

        m_api->on(kLogin, [reply](const SeenRequest &) { return ApiReply::json(reply); });
        open(u"/marketer/portal"_s);
        typeInto(u"loginPhoneField"_s, u"08090000002"_s);
        typeInto(u"loginPasswordField"_s, u"wrong"_s);
        // Return from the password field submits the form.
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(item(u"loginErrorText"_s)->property("text").toString(), error);
        // A refusal keeps the user on the portal; no navigation happens.
        QCOMPARE(appRouter().location(), u"/marketer/portal"_s);
        QCOMPARE(m_storage->values.value(u"marketer_access_token"_s), u"old"_s);
        QVERIFY(!m_storage->values.contains(u"marketer_refresh_token"_s));
        QCOMPARE(MarketerInboxService::instance().lastSeenId(), 12);
    }

    // A short window: the form's button is reached with Tab and pressed with Space; the error that
    // appears above it pushes it down, and both come into view.
    void newErrorComesIntoViewWithTheButton_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("lastField");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("error");
        QTest::newRow("log in") << u"loginTab"_s << u"loginPasswordField"_s << u"loginButton"_s << u"loginErrorText"_s;
        QTest::newRow("register") << u"registerTab"_s << u"referrerPhoneField"_s << u"registerButton"_s
                                  << u"registerErrorText"_s;
    }
    void newErrorComesIntoViewWithTheButton()
    {
        QFETCH(QString, tab);
        QFETCH(QString, lastField);
        QFETCH(QString, button);
        QFETCH(QString, error);
        // A height of 520 is short enough that the form has to scroll. The scope guard puts back
        // 480x800 even when a check fails, so later tests see the usual size.
        m_window->resize(480, 520);
        auto restore = qScopeGuard([this] { m_window->resize(480, 800); });
        // The welcome screen is opened before the portal, so the portal is reached by navigation
        // rather than being left as the screen from an earlier test.
        open(u"/welcome"_s);
        open(u"/marketer/portal"_s);
        // Switches to the chosen tab, so that tab's last field and button are the ones in use.
        clickItem(item(tab));
        auto *input = item(lastField)->property("field").value<QQuickItem *>();
        QVERIFY(clickInWindow(input));
        QTRY_VERIFY(input->hasActiveFocus());
        QQuickItem *pressed = item(button);
        // At most six Tab presses are allowed to reach the button. If focus is still elsewhere
        // after that, the comparison below fails.
        for (int i = 0; i < 6 && m_window->activeFocusItem() != pressed; ++i)
            QTest::keyClick(m_window, Qt::Key_Tab);
        QCOMPARE(m_window->activeFocusItem(), pressed);
        QTRY_VERIFY(wholeInView(pressed));
        QQuickItem *errorLine = item(error);
        // Before Space, the error line must be hidden; after the press it must appear and push the
        // button down.
        QVERIFY(!errorLine->isVisible());

        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(errorLine->isVisible());
        // Both must end up fully visible together, meaning the form scrolled far enough to show
        // the error and the button under it.
        QTRY_VERIFY(wholeInView(errorLine) && wholeInView(pressed));
    }

    // The welcome screen's links stay inside the window and centred in it at every text size; a link
    // wider than the column wraps (a layout narrower than its widest item shifts everything sideways).
    void welcomeFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("textSize");
        // A narrow window with normal text, then with the largest text, then a wide window with
        // the largest text.
        QTest::newRow("480, normal text") << 480 << int(AppTheme::Normal);
        QTest::newRow("480, extra large text") << 480 << int(AppTheme::ExtraLarge);
        QTest::newRow("1280, extra large text") << 1280 << int(AppTheme::ExtraLarge);
    }
    void welcomeFitsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, textSize);
        // The text size is set on the AppTheme singleton, so the guard puts back Normal along with
        // the window size for the tests that follow.
        m_window->resize(width, 800);
        AppTheme::instance().setTextSize(AppTheme::TextSize(textSize));
        auto restore = qScopeGuard([this] {
            AppTheme::instance().setTextSize(AppTheme::Normal);
            m_window->resize(480, 800);
        });
        open(u"/welcome"_s);
        for (const QString &name : {u"learnMoreButton"_s, u"marketerButton"_s, u"supportLine"_s}) {
            QQuickItem *link = item(name);
            QVERIFY2(link, qPrintable(name));
            QTRY_VERIFY2(wholeInView(link), qPrintable(name));
            // Each link's rectangle is measured in scene coordinates. At width 480 it must lie
            // between 24 and 456, and its centre must be within 1 px of 240.
            const QRectF box = link->mapRectToScene(QRectF(0, 0, link->width(), link->height()));
            QVERIFY2(box.left() >= 24 && box.right() <= width - 24,
                     qPrintable(u"%1 spans %2 to %3 of %4"_s.arg(name).arg(box.left()).arg(box.right()).arg(width)));
            QVERIFY2(qAbs(box.center().x() - width / 2.0) <= 1,
                     qPrintable(u"%1 is centred at %2, not %3"_s.arg(name).arg(box.center().x()).arg(width / 2.0)));
        }
    }

    void returnWhileLoggingInSendsOneLogIn()
    {
        // The reply signs in marketer 6 with access token "new". Holding the path makes the
        // request wait on the server, so the log-in stays in progress.
        m_api->on(kLogin, [](const SeenRequest &) { return ApiReply::json(loginReply(6, u"new"_s)); });
        m_api->hold(kLogin);
        open(u"/marketer/portal"_s);
        typeInto(u"loginPhoneField"_s, u"08090000001"_s);
        typeInto(u"loginPasswordField"_s, u"marketer123"_s);
        QTest::keyClick(m_window, Qt::Key_Return);
        // Waits until the first submit has actually reached the server before trying to submit
        // again.
        QTRY_COMPARE(m_api->requestsTo(kLogin).size(), 1);
        QTest::keyClick(m_window, Qt::Key_Return);
        // Both the main Return key and the keypad Enter are tried while the request is pending.
        // The 200 ms wait gives a stray second request time to arrive before the count is checked.
        QTest::keyClick(m_window, Qt::Key_Enter);
        QTest::qWait(200);
        QCOMPARE(m_api->requestsTo(kLogin).size(), 1);
        // release lets the held reply through. Turning holding off afterwards means later requests
        // to this path are answered at once.
        m_api->release();
        m_api->hold(kLogin, false);
        // Once the held reply arrives, the app moves to the marketer home and stores the new
        // token. The request count must still be one.
        QTRY_COMPARE(appRouter().location(), u"/marketer"_s);
        QCOMPARE(m_api->requestsTo(kLogin).size(), 1);
        QCOMPARE(m_storage->values.value(u"marketer_access_token"_s), u"new"_s);
    }

    // "Log in" pressed while the demo is starting: staying on the log-in screen drops the demo; coming
    // back before it has started brings the candidate to it.
    void logInWhileADemoStarts_data()
    {
        QTest::addColumn<bool>("comeBack");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("location");
        QTest::newRow("stays on log-in") << false << QStringList{"demo timed", "reset"} << "/login";
        QTest::newRow("comes back first") << true << QStringList{"demo timed"} << "/practice";
    }
    void logInWhileADemoStarts()
    {
        QFETCH(bool, comeBack);
        QFETCH(QStringList, calls);
        QFETCH(QString, location);
        ScriptedPractice practice;
        // The demo start is set to succeed but is held, so the demo is still starting when "Log
        // in" is pressed.
        practice.state().demoResult = true;
        practice.state().holding = true;
        open(u"/welcome"_s);
        QTest::qWait(1600); // the entrance
        clickItem(item(u"demoButton"_s));
        // The demo sheet is looked up across the whole window, and the test waits until its
        // "opened" property becomes true.
        QTRY_VERIFY(findInWindow(m_window, u"demoSheet"_s) && findInWindow(m_window, u"demoSheet"_s)->property("opened").toBool());
        clickItem(inWindow(u"demoMode_timed"_s));
        // Choosing the timed mode records exactly one "demo timed" call.
        QTRY_COMPARE(practice.state().calls, QStringList{"demo timed"});
        QTRY_VERIFY(!findInWindow(m_window, u"demoSheet"_s)->property("visible").toBool()); // slid away
        clickItem(item(u"loginButton"_s));
        QTRY_COMPARE(appRouter().location(), u"/login"_s);
        QTRY_VERIFY(screensSettled(m_window));
        // In the "comes back first" row, the back button returns to the welcome screen before the
        // held demo is let through.
        if (comeBack) {
            clickItem(item(u"backButton"_s));
            QTRY_COMPARE(appRouter().location(), u"/welcome"_s);
            QTRY_VERIFY(screensSettled(m_window));
        }
        // Once released, the stay row must also record a "reset" call and remain on /login. The
        // return row records nothing more and moves to /practice.
        practice.release();
        QTRY_COMPARE(practice.state().calls, calls);
        QTRY_COMPARE(appRouter().location(), location);
        // The checks are repeated after 200 ms so that a late reset or navigation would still be
        // caught.
        QTest::qWait(200);
        QCOMPARE(practice.state().calls, calls);
        QCOMPARE(appRouter().location(), location);
    }
};

TUVEK_QML_TEST_MAIN(EntryScreensTest)
#include "tst_entry_screens.moc"
