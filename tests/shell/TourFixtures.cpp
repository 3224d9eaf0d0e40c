#include "TourFixtures.h"

namespace tuvek::tour {

QString fileNameFor(const QString &path)
{
    QString name = path.mid(path.startsWith(QLatin1Char('/')) ? 1 : 0);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("root") : name;
}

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
    };
}

} // namespace tuvek::tour
