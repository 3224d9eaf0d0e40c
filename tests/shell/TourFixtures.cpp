/*
 * Runs a tour of the app's screens, one stop per route, against a test server with a stepped
 * animation clock. startTourApp points the settings at the server, installs the clock and picks a
 * renderer before it loads the root window. openStop then applies the display look, clears
 * leftovers, runs the stop's setup and navigates, settling the animations before it checks the
 * route. tourStops lists fixed routes and then appends the stops that TourArea objects registered,
 * ordered by their order key. click, type and afterOpen let a stop's setup act on the current
 * screen by object name.
 */
#include "TourFixtures.h"

#include "support/FakeClock.h"
#include "support/ScreenQuery.h"

#include "core/AppSettings.h"
#include "features/splash/SplashBackend.h"
#include "providers/practice/PaceCueSetting.h"
#include "services/NotificationService.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "shell/AppStartup.h"
#include "shell/GraphicsSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>

namespace tuvek::tour {

// A route becomes a file name: "/practice/review" gives "practice_review", "/guest-info" gives
// "guest_info", and "/" gives "" and so "root".
QString fileNameFor(const QString &path)
{
    QString name = path.mid(path.startsWith(QLatin1Char('/')) ? 1 : 0);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("root") : name;
}

namespace {
struct Area {
    int order;
    // Called only when tourStops runs, not when the area is registered.
    std::function<QList<TourStop>()> stops;
};
QList<Area> &areas()
{
    // A function-local static, so a TourArea built during another file's static initialization
    // still finds the list already constructed.
    static QList<Area> list;
    return list;
}
} // namespace

TourArea::TourArea(int order, std::function<QList<TourStop>()> stops)
{
    // Areas with the same order keep this append order, because tourStops uses stable_sort.
    areas().append({order, std::move(stops)});
}

void afterOpen(TourContext &c, std::function<void(QQuickWindow *)> action)
{
    QQuickWindow *window = c.window;
    // Using the window as context defers the action to a later event-loop turn and drops it if the
    // window is destroyed first.
    QTimer::singleShot(0, window, [window, action] { action(window); });
}

void click(QQuickWindow *window, const QString &name)
{
    // Invokes the clicked signal instead of sending a mouse event. A missing name is only logged,
    // and the tour goes on.
    if (QObject *button = test::findOnCurrentScreen(window, name))
        QMetaObject::invokeMethod(button, "clicked");
    else
        qWarning().noquote() << "[Tour] no" << name;
}

void type(QQuickWindow *window, const QString &field, const QString &text)
{
    // A missing field is skipped without any warning.
    if (QObject *o = test::findOnCurrentScreen(window, field))
        o->setProperty("text", text);
}

void SteppedAnimationDriver::step(int ms)
{
    // Moves m_now on by ms before advance(), so the animations tick to the new time.
    m_now += ms;
    advance();
}

void SteppedAnimationDriver::settle(int realMs)
{
    // 90 steps of 16 ms give 1440 ms of animation time, with events processed after each step.
    for (int i = 0; i < 90; ++i) {
        step(16);
        QCoreApplication::processEvents();
    }
    QElapsedTimer waited;
    waited.start();
    // While real time passes, each pass still steps 16 ms, so screens waiting on real work keep
    // animating.
    while (waited.elapsed() < realMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        step(16);
    }
}

QQuickWindow *startTourApp(std::unique_ptr<test::TestServer> &server, std::unique_ptr<QQmlApplicationEngine> &engine,
                           SteppedAnimationDriver &animations)
{
    server = std::make_unique<test::TestServer>();
    AppSettings settings = AppSettings::instance();
    // Must be set before the app starts, so its requests go to the test server.
    settings.apiBase = server->baseUrl();
    AppSettings::setInstance(settings);
    animations.install();
    // TUVEK_TOUR_RENDERER=software|hardware: the whole tour drawn with that renderer. The hardware one draws
    // on the GUI thread (Qt's basic render loop) without waiting for the screen's refresh, as the software
    // one does: the stepped animation clock then drives every animation, animators included.
    if (const QString renderer = qEnvironmentVariable("TUVEK_TOUR_RENDERER"); !renderer.isEmpty()) {
        chooseRenderer({QStringLiteral("--renderer"), renderer});
        if (renderer == QLatin1String("hardware")) {
            qputenv("QSG_RENDER_LOOP", "basic");
            QSurfaceFormat format = QSurfaceFormat::defaultFormat();
            format.setSwapInterval(0);
            QSurfaceFormat::setDefaultFormat(format);
        }
    }
    prepareApplication();
    NotificationService::instance().init();
    engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *window = loadRoot(*engine);
    // loadRoot may return null; the caller then gets null and no window is prepared.
    if (window)
        prepareWindow(window);
    return window;
}

void setDisplay(AppTheme::TextSize size, bool highContrast)
{
    AppTheme::instance().setTextSize(size);
    AppTheme::instance().setHighContrast(highContrast);
    // Turns the pace cue back on for every stop, whatever an earlier stop did to it.
    PaceCueSetting::instance()->setEnabled(true);
}

bool openStop(const TourStop &stop, TourContext &context, SteppedAnimationDriver &animations)
{
    // TUVEK_TOUR_TEXT_SIZE=extra_large and TUVEK_TOUR_HIGH_CONTRAST=true take every stop in that look.
    setDisplay(AppTheme::textSizeOf(qEnvironmentVariable("TUVEK_TOUR_TEXT_SIZE")),
               qEnvironmentVariable("TUVEK_TOUR_HIGH_CONTRAST") == QStringLiteral("true"));
    // Cleared for every stop, so only the /splash setup installs its standing clock.
    SplashBackend::setDefaultClock(nullptr);
    AppNotices::instance().hide(); // a notice of the stop before
    if (stop.setup)
        stop.setup(context);
    if (!appRouter().go(stop.path, stop.extra))
        return false;
    animations.settle(stop.settleMs);
    // True only if the stop is still on its path after settling, so a screen that redirects fails
    // the stop.
    return appRouter().location() == stop.path;
}

QList<TourStop> tourStops()
{
    QList<TourStop> stops{
        // The splash page as it enters, however long the pictures take: its boot waits on a clock that
        // stands still.
        {"/splash", {}, {}, [](TourContext &) {
             // Static, so the clock outlives this lambda while the splash keeps its pointer.
             static test::FakeClock standing;
             SplashBackend::setDefaultClock(&standing);
         }},
        {"/welcome"},
        {"/guest-info"},
        {"/login", QStringLiteral("Your session has ended. Please log in again.")},
        {"/signup"},
        {"/home"},
        {"/practice/setup"},
        {"/practice"},
        {"/practice/results"},
        {"/practice/review"},
        {"/documents"},
        {"/results"},
        {"/results/abc"},
        {"/marketer"},
        {"/marketer/portal"},
        {"/notifications"},
        {"/info"},
        {"/practice/drill"},
    };
    QList<Area> sorted = areas();
    // The registered areas come after the fixed stops, in ascending order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Area &a, const Area &b) { return a.order < b.order; });
    for (const Area &area : sorted)
        stops += area.stops();
    return stops;
}

} // namespace tuvek::tour
