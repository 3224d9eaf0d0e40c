#include "TourFixtures.h"

#include "support/ScreenQuery.h"

#include <QHttpServerResponse>
#include <QJsonObject>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QTimer>

namespace tuvek::tour {

QString fileNameFor(const QString &path)
{
    QString name = path.mid(path.startsWith(QLatin1Char('/')) ? 1 : 0);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("root") : name;
}

namespace {
// Runs `action` on the window once the route has opened (from the event loop of the settle phase).
void afterOpen(TourContext &c, std::function<void(QQuickWindow *)> action)
{
    QQuickWindow *window = c.window;
    QTimer::singleShot(0, window, [window, action] { action(window); });
}

void click(QQuickWindow *window, const QString &name)
{
    if (QObject *button = test::findOnCurrentScreen(window, name))
        QMetaObject::invokeMethod(button, "clicked");
    else
        qWarning().noquote() << "[Tour] no" << name;
}

void type(QQuickWindow *window, const QString &field, const QString &text)
{
    if (QObject *o = test::findOnCurrentScreen(window, field))
        o->setProperty("text", text);
}
} // namespace

QList<TourStop> tourStops()
{
    // Add a fixture to a stop when its screen needs data, e.g.
    //   {"/results", {}, {}, [](TourContext &c) { c.server.http().route("/app/v1/results", [] { ... }); }},
    return {
        {"/splash"},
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
        // Further pictures of single screens, after every route has its own.
        {"/login", {}, "login_without_message"},
        {"/signup", {}, "signup_error",
         [](TourContext &c) {
             afterOpen(c, [](QQuickWindow *w) {
                 type(w, "fullNameField", "Ada Obi");
                 type(w, "phoneField", "08012345678");
                 type(w, "passwordField", "secret1");
                 type(w, "confirmPasswordField", "secret1");
                 for (const char *chip : {"chip_Use of English", "chip_Physics", "chip_Chemistry"})
                     click(w, QString::fromLatin1(chip));
                 click(w, "activateButton");
             });
         }},
        {"/info", {}, "info_support_dialog", [](TourContext &c) { afterOpen(c, [](QQuickWindow *w) { click(w, "contactButton"); }); }},
        {"/login", {}, "login_forgot_password", [](TourContext &c) { afterOpen(c, [](QQuickWindow *w) { click(w, "forgotPasswordButton"); }); }},
        {"/splash", {}, "splash_force_update",
         [](TourContext &c) {
             c.server.http().route("/app/v1/version", [] {
                 return QHttpServerResponse(QJsonObject{
                     {"success", true}, {"latest_version", "1.4.0"}, {"min_supported_version", "1.3.0"},
                     {"download_url", "https://tuvekjamb.ng/download"},
                     {"release_notes", "Faster question loading and a clearer results screen."},
                     {"force_update", true}});
             });
         },
         1600},
    };
}

} // namespace tuvek::tour
