#pragma once

#include "core/MemorySecureStorage.h"

#include <QString>

#include <memory>

class QUrl;

class QQmlApplicationEngine;
class QQuickWindow;

namespace tuvek::test {

// Opens the app's real window as the program does: prepares the application, builds the root in `engine`,
// applies the window options and waits until the window is exposed and its screens are built (at most
// `readyTimeoutMs` for the screens). Returns the window, or null with `failure` saying which step failed.
QQuickWindow *openRootWindow(QQmlApplicationEngine &engine, QString &failure, int readyTimeoutMs = 5000);

// How far openAppWindow waits.
enum class AppStart {
    Built,    // the screens are built
    RoutedOn, // and the start screen has routed on by itself and the screens have settled, so that a
              // screen the test opens is not replaced by the start screen's own route
};

// Points the app at the service at `apiBase`, then opens its window (openRootWindow) and waits as `until`
// says. Returns the window, or null with `failure` saying which step failed.
QQuickWindow *openAppWindow(QQmlApplicationEngine &engine, const QUrl &apiBase, QString &failure,
                            AppStart until = AppStart::Built);

// The app's real window against a test service, signed in: an access and a refresh token in a store of its
// own, the API client at the service with short time-outs (1 s to connect, 3 s to receive). Made in a
// test's initTestCase; the window lives until close() or the end of this.
struct SignedInWindow {
    MemorySecureStorage storage;
    std::unique_ptr<QQmlApplicationEngine> engine;

    // Points the API client at `apiBase` and opens the window (openAppWindow). Returns the window, or null
    // with `failure` saying which step failed.
    QQuickWindow *open(const QUrl &apiBase, QString &failure, AppStart until = AppStart::Built);
    void close() { engine.reset(); }
};

} // namespace tuvek::test
