/*
 * Turns router entries into [component, properties] pairs for the root StackView. pageAt reads the
 * process-wide router's stack and hands the entry to pageFor. pageFor compiles the entry's source,
 * or falls back to the scaffold page when the source fails or the entry is marked as a scaffold.
 * scaffoldProperties builds what that page shows.
 */
#include "shell/ScreenPages.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>

namespace tuvek {

namespace {
QQmlComponent *componentFor(QQmlEngine &engine, const QUrl &source)
{
    auto *component = new QQmlComponent(&engine, source);
    // Like Qt.createComponent(): the page's StackView entry holds it while it is needed.
    QJSEngine::setObjectOwnership(component, QJSEngine::JavaScriptOwnership);
    return component;
}
} // namespace

QVariantList ScreenPages::pageAt(int index) const
{
    QQmlEngine *engine = qmlEngine(this);
    const QList<AppRouter::Entry> &stack = appRouter().stack();
    // When there is no QML engine (the object was made outside QML) or the index is out of range,
    // it returns an empty list instead of a page.
    if (!engine || index < 0 || index >= stack.size())
        return {};
    return pageFor(*engine, stack.at(index));
}

QVariantList ScreenPages::pageFor(QQmlEngine &engine, const AppRouter::Entry &entry)
{
    QQmlComponent *component = componentFor(engine, entry.source);
    // Only a ready, non-scaffold entry keeps its own properties; every other case gets the
    // scaffold page.
    if (component->isReady() && !entry.scaffold)
        return {QVariant::fromValue<QObject *>(component), entry.properties};
    QString problem;
    if (!component->isReady()) {
        problem = component->errorString();
        qWarning().noquote() << "[Router] Could not build " + entry.screen + ": " + problem;
        // Nothing holds the failed component yet, so it is deleted here, and the scaffold
        // component takes its place.
        delete component;
        component = componentFor(engine, AppRouter::scaffoldSource());
    }
    return {QVariant::fromValue<QObject *>(component), scaffoldProperties(entry, problem)};
}

QVariantMap ScreenPages::scaffoldProperties(const AppRouter::Entry &entry, const QString &problem)
{
    // For example, screen "Quiz" with properties {year: 2026} and no problem gives "Quiz is not
    // built yet.", a blank line, then "year: 2026".
    QString message = problem.isEmpty() ? entry.screen + QStringLiteral(" is not built yet.")
                                        : QStringLiteral("Could not build %1:\n%2").arg(entry.screen, problem);
    QStringList arguments;
    for (auto it = entry.properties.cbegin(); it != entry.properties.cend(); ++it)
        arguments << it.key() + QStringLiteral(": ") + it.value().toString();
    if (!arguments.isEmpty())
        message += QStringLiteral("\n\n") + arguments.join(QLatin1Char('\n'));
    return {
        {QStringLiteral("routePath"), entry.path},
        {QStringLiteral("screenName"), entry.screen},
        {QStringLiteral("routeArguments"), entry.properties},
        {QStringLiteral("problem"), problem},
        {QStringLiteral("icon"), problem.isEmpty() ? QStringLiteral("construction") : QStringLiteral("error_outline")},
        {QStringLiteral("message"), message},
    };
}

} // namespace tuvek
