#pragma once

#include "support/TestServer.h"
#include "widgets/AppTheme.h"

#include <QAnimationDriver>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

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

// Every stop: first each route once, in route-table order, then the further pictures of every area
// (dialogs, errors, states), area by area in the order of their `TourArea::order`.
QList<TourStop> tourStops();

// An area's further pictures. Each area keeps them in a file of its own under tests/shell/tour/ and
// registers them with a static TourArea:
//   static const tour::TourArea results(40, [] { return QList<tour::TourStop>{{"/results", ...}}; });
struct TourArea {
    TourArea(int order, std::function<QList<TourStop>()> stops);
};

// Helpers for fixtures.
// Runs `action` on the window once the route has opened (from the event loop of the settle phase).
void afterOpen(TourContext &c, std::function<void(QQuickWindow *)> action);
// Clicks the item named `name` on the current screen (a warning when there is none).
void click(QQuickWindow *window, const QString &name);
// Sets the text of the field named `field` on the current screen.
void type(QQuickWindow *window, const QString &field, const QString &text);

// "/practice/setup" -> "practice_setup"
QString fileNameFor(const QString &path);

// Animation time that runs only when the tour steps it, so every stop shows finished animations no
// matter how slow the machine is, and real-time timers of the screens keep their own pace.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    qint64 elapsed() const override { return m_now; }
    void step(int ms);

    // Lets animations run to their end (1.5 s of animation time) while events are handled, then goes on
    // handling events for `realMs` of real time.
    void settle(int realMs);

private:
    qint64 m_now = 0;
};

// The display settings a stop is taken with; every stop starts from the normal look (with the pace cue on).
void setDisplay(AppTheme::TextSize size = AppTheme::Normal, bool highContrast = false);

// Starts the app as the tour runs it: a new loopback server as the API base, stepped animation time,
// the application prepared and its root window shown (offscreen). Returns the window, or null.
QQuickWindow *startTourApp(std::unique_ptr<test::TestServer> &server, std::unique_ptr<QQmlApplicationEngine> &engine,
                           SteppedAnimationDriver &animations);

// Opens one stop: the normal look (or the one TUVEK_TOUR_TEXT_SIZE / TUVEK_TOUR_HIGH_CONTRAST give), its
// fixture, then the route, then lets it settle.
bool openStop(const TourStop &stop, TourContext &context, SteppedAnimationDriver &animations);

} // namespace tuvek::tour
