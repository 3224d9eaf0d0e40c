#include "support/RootWindow.h"

#include "shell/AppStartup.h"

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

} // namespace tuvek::test
