#pragma once

#include "shell/AppRouter.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace tuvek {

// The pages the root's StackView shows for the router's entries, as [component, initial properties]
// ready for StackView.push/replace. A screen whose file does not exist yet, or fails to build, is shown
// as the scaffolding page (shell/RouteScaffold.qml) naming the route, its arguments and the error,
// so the StackView always matches the router's stack. The root's screens make one.
class ScreenPages : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // The page for the process-wide router's entry at `index` (0 = bottom).
    Q_INVOKABLE QVariantList pageAt(int index) const;

    // The page for `entry`, its component built in `engine` (and owned by JavaScript).
    static QVariantList pageFor(QQmlEngine &engine, const AppRouter::Entry &entry);
    // The scaffolding page's properties for `entry`: routePath, screenName, routeArguments, problem,
    // and the icon and message it shows ("<Screen> is not built yet." or "Could not build <Screen>:"
    // with `problem`, then one "name: value" line per argument).
    static QVariantMap scaffoldProperties(const AppRouter::Entry &entry, const QString &problem);
};

} // namespace tuvek
