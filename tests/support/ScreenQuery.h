#pragma once

#include <QString>

class QObject;
struct QMetaObject;
class QQuickItem;
class QQuickWindow;

namespace tuvek::test {

// The screen the root window's StackView shows now.
QQuickItem *currentScreen(QQuickWindow *window);
// The first object called `name` on the current screen: its items, their QObject children and its dialogs.
// (A previous screen may still be on its way out with objects of the same names; it is not searched.)
QObject *findOnCurrentScreen(QQuickWindow *window, const QString &name);

// True when `mo` is the class called `className` or derives from it (QML's private classes included).
bool inheritsClass(const QMetaObject *mo, const char *className);
// The Accessible attached object of `item`, or null when it sets no Accessible property.
QObject *accessibleAttached(QObject *item);

} // namespace tuvek::test
