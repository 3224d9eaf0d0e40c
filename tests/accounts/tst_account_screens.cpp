// The account screens in the app's real window: the forced logout from any screen or dialog, the login
// screen's message, its keyboard actions, the password as assistive technologies get it, the support
// dialogs and the splash page's store failure.
#include "AccountsFixture.h"

#include "core/AppSettings.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "providers/accounts/AuthNotifier.h"
#include "support/RootWindow.h"
#include "support/ScreenQuery.h"
#include "support/WindowInput.h"
#include "widgets/AppTheme.h"

#include <QAccessible>
#include <QClipboard>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;

namespace {
// The message sent with the forced logout; after it, the login screen must show exactly this text.
const QString kEnded = QStringLiteral("Your session has ended. Please log in again.");
}

// One fake service, store, engine and window serve every test function, so the router stack and
// the store carry over from test to test; each test navigates with open() first, and the splash
// test clears the store failure it sets.
class AccountScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    // Set by installClient and never deleted here; tests write values and unavailableReason
    // through it to seed or break the store the app reads.
    MemorySecureStorage *m_storage = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Comes from openRootWindow over m_engine and is only used while the engine is alive.
    QQuickWindow *m_window = nullptr;

    // The QML stack view, read from a window property, so its depth can be checked against the
    // router's own depth.
    QQuickItem *stackView() const { return m_window->property("stackView").value<QQuickItem *>(); }
    // Polled through QTRY_VERIFY after each navigation, so checks run only once the screen change
    // has finished.
    bool settled() const { return screensSettled(m_window); }

    // Returns null when no object has that name; click() reports the name in that case, while most
    // other callers use the result directly.
    QObject *find(const QString &name) const { return findOnCurrentScreen(m_window, name); }
    bool isOpen(const QString &dialog) const { return isOpenOnCurrentScreen(m_window, dialog); }
    // The extra value is passed to the route, as the login screen's message in
    // loginMessageOnlyWhenGiven; fails if the router refuses the path, then waits for the screen
    // to settle.
    void open(const QString &path, const QVariant &extra = {})
    {
        QVERIFY(appRouter().go(path, extra));
        QTRY_VERIFY(settled());
    }
    // One key click per character of a NUL-terminated string, spaces included, so " 0801 " also
    // types its leading and trailing spaces.
    void typeText(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(m_window, *c);
    }
    // Calls the object's clicked method by name instead of sending a mouse press, so the button's
    // position on screen does not matter.
    void click(const QString &name)
    {
        QObject *button = find(name);
        QVERIFY2(button, qPrintable(name));
        QMetaObject::invokeMethod(button, "clicked");
    }

private Q_SLOTS:
    // The client and store are installed and the settings changed before the window opens, so the
    // QML sees the fake service as API base and the support number that
    // forgotPasswordLeadsToSupportAndCopy expects.
    void initTestCase()
    {
        m_service = std::make_unique<FakeService>();
        m_storage = installClient(m_service->baseUrl());
        AppSettings settings = AppSettings::instance();
        settings.apiBase = m_service->baseUrl();
        settings.supportPhone = QStringLiteral("08031234567");
        AppSettings::setInstance(settings);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QString failure;
        m_window = openRootWindow(*m_engine, failure);
        QVERIFY2(m_window, qPrintable(failure));
    }
    void cleanupTestCase()
    {
        // Destroys the engine at the end of the run, while the application object still exists.
        m_engine.reset();
    }

    void forcedLogoutReplacesAnyScreenAndDialog_data();
    void forcedLogoutReplacesAnyScreenAndDialog();
    void loginMessageOnlyWhenGiven();
    void freshPageWhileHidden_data();
    void freshPageWhileHidden();
    void loginKeyboardNextAndDone();
    void passwordIsMaskedForAssistiveTechnologies();
    void forgotPasswordLeadsToSupportAndCopy();
    void splashStoreFailureOffersAWayOn();
};

// Each row builds a stack (the first path opened with go, the rest pushed) and, when button is
// given, opens a dialog on the top screen before the logout.
void AccountScreensTest::forcedLogoutReplacesAnyScreenAndDialog_data()
{
    QTest::addColumn<QStringList>("pushes");
    QTest::addColumn<QString>("button");  // opens a dialog on the top screen, when given
    QTest::addColumn<QString>("dialog");
    QTest::newRow("practice over home") << QStringList{"/home", "/practice"} << "" << "";
    QTest::newRow("support dialog over about") << QStringList{"/home", "/info"} << "contactButton"
                                               << "supportDialog";
    QTest::newRow("forgot password on a pushed login") << QStringList{"/welcome", "/login"}
                                                        << "forgotPasswordButton" << "forgotPasswordDialog";
    QTest::newRow("sign-up") << QStringList{"/welcome", "/signup"} << "" << "";
}

void AccountScreensTest::forcedLogoutReplacesAnyScreenAndDialog()
{
    QFETCH(QStringList, pushes);
    QFETCH(QString, button);
    QFETCH(QString, dialog);

    // A full sign-in in the store, so the logout has tokens and a cached user to clear.
    m_storage->values = {{"access_token", "acc"}, {"refresh_token", "ref"}, {"user_json", "{}"}};
    // go for the first path, push for the rest, so the stack holds every path in pushes before the
    // logout.
    open(pushes.first());
    for (const QString &path : pushes.mid(1)) {
        appRouter().push(path);
        QTRY_VERIFY(settled());
    }
    if (!button.isEmpty()) {
        click(button);
        QTRY_VERIFY(isOpen(dialog));
    }

    // The signal is emitted directly, as the client would on a rejected session; no request
    // reaches the fake service.
    Q_EMIT ApiClient::instance()->forcedLogout(kEnded);

    // Afterwards: one entry in both the router and the QML stack, no popup still open, the message
    // shown, an empty phone field, no back button, an emptied store and a signed-out notifier.
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/login"));
    QTRY_VERIFY(settled());
    QCOMPARE(appRouter().depth(), 1);
    QCOMPARE(stackView()->property("depth").toInt(), 1);
    QVERIFY(!AppRouter::closePopupsUnder(m_window));
    QCOMPARE(find("messageText")->property("text").toString(), kEnded);
    QVERIFY(find("messageNotice")->property("visible").toBool());
    QVERIFY(find("phoneField")->property("text").toString().isEmpty());
    QVERIFY(!find("backButton")->property("visible").toBool());
    QVERIFY(m_storage->values.isEmpty());
    QVERIFY(!AuthNotifier::instance()->signedIn());
}

// The extra value given to go() becomes the message; a second go without one must hide the notice
// rather than keep the earlier message.
void AccountScreensTest::loginMessageOnlyWhenGiven()
{
    open("/login", QStringLiteral("Signed out elsewhere."));
    QVERIFY(find("messageNotice")->property("visible").toBool());
    QCOMPARE(find("messageText")->property("text").toString(), QStringLiteral("Signed out elsewhere."));
    open("/login");
    QVERIFY(!find("messageNotice")->property("visible").toBool());
}

void AccountScreensTest::freshPageWhileHidden_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("textSize");
    QTest::newRow("sign-up, 480") << "/signup" << 480 << int(AppTheme::Normal);
    QTest::newRow("sign-up, 1280") << "/signup" << 1280 << int(AppTheme::Normal);
    QTest::newRow("sign-up, 480, extra large") << "/signup" << 480 << int(AppTheme::ExtraLarge);
    QTest::newRow("sign-up, 1280, extra large") << "/signup" << 1280 << int(AppTheme::ExtraLarge);
}

// A page built while the window is hidden (minimised, or on a slow machine before its first frame), in
// the chosen text size, lays itself and its dialogs out without a binding or polish loop (the QML error
// gate fails on one) once the window shows it.
void AccountScreensTest::freshPageWhileHidden()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(int, textSize);
    // The window and theme are shared by later tests; the guard restores both even when a check
    // fails.
    const QSize before = m_window->size();
    auto restore = qScopeGuard([this, before] {
        AppTheme::instance().setTextSize(AppTheme::Normal);
        m_window->resize(before);
    });
    AppTheme::instance().setTextSize(AppTheme::TextSize(textSize));
    m_window->resize(width, 800);
    // Starts on another screen so that going to path builds a new page.
    open("/info");
    // Hidden before navigating, so the page is created while no frame is drawn.
    m_window->hide();
    QVERIFY(appRouter().go(path));
    // Gives the router and QML time to create the page while the window is still hidden.
    QTest::qWait(50);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(settled());
    // A further 100 ms so that a binding or polish loop started by the first layout can reach the
    // error gate before the row ends.
    QTest::qWait(100);
    QCOMPARE(appRouter().location(), path);
}

void AccountScreensTest::loginKeyboardNextAndDone()
{
    // A 401 with a detail object, so logging in keeps the app on the login screen and shows the
    // detail's message as the error.
    m_service->reply("/app/v1/auth/login",
                    QJsonObject{{"success", false},
                                {"detail", QJsonObject{{"error", "bad_credentials"}, {"message", "Wrong password."}}}},
                    401);
    open("/login");
    m_window->requestActivate();
    auto *phone = find("phoneField")->property("field").value<QQuickItem *>();
    auto *password = find("passwordField")->property("field").value<QQuickItem *>();
    QTRY_VERIFY(phone->hasActiveFocus()); // focused when the screen opens

    // Typed with surrounding spaces; the body checked below holds "0801", so the phone is trimmed
    // before sending.
    typeText(" 0801 ");
    QTest::keyClick(m_window, Qt::Key_Return); // "next"
    QTRY_VERIFY(password->hasActiveFocus());
    typeText("secret");
    // The service is shared with the other tests, so only the requests added by this login are
    // counted.
    const int before = int(m_service->requestsTo("/app/v1/auth/login").size());
    QTest::keyClick(m_window, Qt::Key_Return); // "done": logs in
    QTRY_COMPARE(find("errorText")->property("text").toString(), QStringLiteral("Wrong password."));
    const auto sent = m_service->requestsTo("/app/v1/auth/login");
    QCOMPARE(sent.size(), before + 1);
    // Phone trimmed, password as typed, under the keys "phone" and "password".
    QCOMPARE(sent.last().json(), (QJsonObject{{"phone", "0801"}, {"password", "secret"}}));
    QCOMPARE(appRouter().location(), QStringLiteral("/login"));
    // The typed values stay; the eye shows the password.
    QCOMPARE(password->property("echoMode").toInt(), 2 /* Password */);
    click("eyeButton");
    QTRY_COMPARE(password->property("echoMode").toInt(), 0 /* Normal */);
    QCOMPARE(password->property("text").toString(), QStringLiteral("secret"));
}

// A screen reader (and any program on the accessibility bus) gets the password field as a named password
// text whose text is the dots on screen.
void AccountScreensTest::passwordIsMaskedForAssistiveTechnologies()
{
    // Switched off again by the guard below, so later tests run without accessibility active.
    QAccessible::setActive(true); // as when a screen reader runs before the app starts
    auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
    open("/login");
    m_window->requestActivate();
    auto *password = find("passwordField")->property("field").value<QQuickItem *>();
    QVERIFY(password);
    // A real click inside the window gives the field focus the way a user would before typing.
    QVERIFY(clickInWindow(password));
    QTRY_VERIFY(password->hasActiveFocus());
    typeText("secret12");
    QCOMPARE(password->property("text").toString(), QStringLiteral("secret12"));

    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(password);
    QVERIFY(field);
    // One mask character for each of the eight characters of "secret12".
    const QString dots(8, QChar(0x2022));
    // Role, password state, name, value and text interface are each checked, since a screen reader
    // may read any of them.
    QCOMPARE(field->role(), QAccessible::EditableText);
    QVERIFY(field->state().passwordEdit);
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Password"));
    QCOMPARE(field->text(QAccessible::Value), dots);
    QVERIFY(field->textInterface());
    QCOMPARE(field->textInterface()->characterCount(), 8);
    QCOMPARE(field->textInterface()->text(0, 8), dots);
    // The text-change events leave masked too: only a live accessibility bridge receives them, so the
    // desktop test checks them on the bus (tests/desktop/exam_a11y.py).

    // Shown with the eye, the password is on screen and readable; hidden again, it is dots again.
    auto *eye = qobject_cast<QQuickItem *>(find("eyeButton"));
    QVERIFY(eye && clickInWindow(eye));
    QTRY_COMPARE(password->property("echoMode").toInt(), 0 /* Normal */);
    // With the password shown, the field no longer reports itself as a password edit and its value
    // is the plain text.
    QVERIFY(!field->state().passwordEdit);
    QCOMPARE(field->text(QAccessible::Value), QStringLiteral("secret12"));
    QVERIFY(clickInWindow(eye));
    QTRY_COMPARE(password->property("echoMode").toInt(), 2 /* Password */);
    QCOMPARE(field->text(QAccessible::Value), dots);
}

// Opens the forgot-password dialog, moves on to the support dialog, then copies the configured
// support number.
void AccountScreensTest::forgotPasswordLeadsToSupportAndCopy()
{
    open("/login");
    click("forgotPasswordButton");
    QTRY_VERIFY(isOpen("forgotPasswordDialog"));
    click("contactSupportButton");
    // The support dialog follows once the first one has closed.
    QTRY_VERIFY(isOpen("supportDialog"));
    QVERIFY(!isOpen("forgotPasswordDialog"));
    // The number set in AppSettings in initTestCase.
    QCOMPARE(find("supportNumber")->property("text").toString(), QStringLiteral("08031234567"));

    // Cleared first, so the comparison below can only pass through the copy button.
    QGuiApplication::clipboard()->clear();
    click("copyNumberButton");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("08031234567"));
    // After copying, the support dialog is either gone from the screen or closed.
    QTRY_VERIFY(!find("supportDialog") || !isOpen("supportDialog"));
    // A notice confirms the copy to the user.
    QVERIFY(AppNotices::instance().showing());
    QCOMPARE(AppNotices::instance().text(), QStringLiteral("Number copied"));
}

void AccountScreensTest::splashStoreFailureOffersAWayOn()
{
    // Makes every store access fail with this reason; the screen shows the reason after a fixed
    // prefix, as in message below.
    m_storage->unavailableReason = QStringLiteral("The keyring is locked.");
    open("/splash");
    // Right after opening, the splash shows its spinner and not yet the failure card.
    QVERIFY(find("spinner")->property("visible").toBool());
    QVERIFY(!find("storeFailureCard")->property("visible").toBool());
    const QString message = QStringLiteral("Your saved sign-in could not be read: The keyring is locked.");
    // Waits up to 5000 ms for the failed read to reach the screen, where the card replaces the
    // spinner.
    QTRY_COMPARE_WITH_TIMEOUT(find("storeFailureText")->property("text").toString(), message, 5000);
    QVERIFY(find("storeFailureCard")->property("visible").toBool());
    QVERIFY(!find("spinner")->property("visible").toBool());

    // The store is still failing, so retrying shows the same card and stays on the splash.
    click("retryButton"); // still locked: asked again
    QTRY_VERIFY(find("storeFailureCard")->property("visible").toBool());
    QCOMPARE(find("storeFailureText")->property("text").toString(), message);
    QCOMPARE(appRouter().location(), QStringLiteral("/splash"));

    // Continuing without the saved sign-in goes to the welcome screen.
    click("continueButton");
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/welcome"));
    // The store is shared, so its failure is removed for any test that runs later.
    m_storage->unavailableReason.clear();
}

TUVEK_QML_TEST_MAIN(AccountScreensTest)
#include "tst_account_screens.moc"
