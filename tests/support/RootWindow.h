#pragma once

#include <QString>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tuvek::test {

// Opens the app's real window as the program does: prepares the application, builds the root in `engine`,
// applies the window options and waits until the window is exposed and its screens are built (at most
// `readyTimeoutMs` for the screens). Returns the window, or null with `failure` saying which step failed.
QQuickWindow *openRootWindow(QQmlApplicationEngine &engine, QString &failure, int readyTimeoutMs = 5000);

} // namespace tuvek::test
