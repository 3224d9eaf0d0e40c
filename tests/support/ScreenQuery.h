#pragma once

#include <QString>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace tuvek::test {

// The screen the root window's StackView shows now.
QQuickItem *currentScreen(QQuickWindow *window);
// The first object called `name` on the current screen: its items, their QObject children and its dialogs.
// (A previous screen may still be on its way out with objects of the same names; it is not searched.)
QObject *findOnCurrentScreen(QQuickWindow *window, const QString &name);

} // namespace tuvek::test
