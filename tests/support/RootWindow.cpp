/*
 * Opens the app's root QML window for screen tests in stages and reports the stage that failed
 * through `failure`, returning null in that case. openRootWindow prepares the app, loads the
 * window, waits for it to be shown, then waits for screensReady. openAppWindow first sets the API
 * base in the settings and can also wait for routing away from the splash screen and for the
 * screens to settle. SignedInWindow seeds stored tokens and points the client before it creates
 * the engine.
 */
#include "support/RootWindow.h"

#include "core/AppSettings.h"
#include "shell/AppRouter.h"
#include "shell/AppStartup.h"
#include "support/LoopbackApi.h"
#include "support/ScreenQuery.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

namespace tuvek::test {

QQuickWindow *openRootWindow(QQmlApplicationEngine &engine, QString &failure, int readyTimeoutMs)
{
    prepareApplication();
    QQuickWindow *window = loadRoot(engine);
    if (!window) {
        failure = QStringLiteral("the root window did not load");
        return nullptr;
    }
    prepareWindow(window);
    if (!QTest::qWaitForWindowExposed(window)) {
        failure = QStringLiteral("the window was never shown");
        return nullptr;
    }
    if (!QTest::qWaitFor([window] { return window->property("screensReady").toBool(); }, readyTimeoutMs)) {
        failure = QStringLiteral("the screens were never built");
        return nullptr;
    }
    return window;
}

QQuickWindow *openAppWindow(QQmlApplicationEngine &engine, const QUrl &apiBase, QString &failure, AppStart until)
{
    // The settings are copied, changed and put back before the window loads, so startup reads the
    // new base.
    AppSettings settings = AppSettings::instance();
    settings.apiBase = apiBase;
    AppSettings::setInstance(settings);
    QQuickWindow *window = openRootWindow(engine, failure);
    // AppStart::Built stops once the screens are built, without waiting for any routing.
    if (!window || until == AppStart::Built)
        return window;
    // The wait up to 20 s allows for start-up requests made against the loopback service.
    if (!QTest::qWaitFor([] { return appRouter().location() != QLatin1String("/splash"); }, 20000)) {
        failure = QStringLiteral("the start screen never routed on");
        return nullptr;
    }
    if (!QTest::qWaitFor([window] { return screensSettled(window); }, 5000)) {
        failure = QStringLiteral("the screens never settled after the start screen routed on");
        return nullptr;
    }
    return window;
}

QQuickWindow *SignedInWindow::open(const QUrl &apiBase, QString &failure, AppStart until)
{
    // The tokens go into storage before the engine exists, so startup already finds a stored
    // session.
    storage.values = {{QStringLiteral("access_token"), QStringLiteral("acc")},
                      {QStringLiteral("refresh_token"), QStringLiteral("ref")}};
    pointApiAt(apiBase, &storage, std::chrono::milliseconds(1000), std::chrono::milliseconds(3000));
    // Assigning a new engine destroys the one from any earlier open().
    engine = std::make_unique<QQmlApplicationEngine>();
    return openAppWindow(*engine, apiBase, failure, until);
}

} // namespace tuvek::test
