#pragma once

#include "support/TestServer.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tuvek::tour {

// What a fixture can work with: the loopback server the app's API base points at (no routes until a
// fixture adds them; unknown paths answer 404), the engine and the window.
struct TourContext {
    test::TestServer &server;
    QQmlApplicationEngine &engine;
    QQuickWindow *window;
};

// One stop of the tour: the route opened with go(), the picture's file name (derived from the path
// when empty: "/results/abc" -> "results_abc"), an optional fixture run just before the route opens,
// and how long to let the app talk to the server before the picture is taken.
struct TourStop {
    QString path;
    QVariant extra;
    QString file;
    std::function<void(TourContext &)> setup;
    int settleMs = 150;
};

// Every route, in route-table order. Screens that need data get it from their fixture here.
QList<TourStop> tourStops();

// "/practice/setup" -> "practice_setup"
QString fileNameFor(const QString &path);

} // namespace tuvek::tour
