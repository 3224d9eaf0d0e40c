#pragma once

#include <QString>

class QObject;
struct QMetaObject;
class QQuickItem;
class QQuickWindow;

namespace tuvek::test {

// The screen the root window's StackView shows now.
QQuickItem *currentScreen(QQuickWindow *window);
// True when the root window's StackView exists and no screen change is running.
bool screensSettled(QQuickWindow *window);
// The first object called `name` on the current screen: its items, their QObject children and its dialogs.
// (A previous screen may still be on its way out with objects of the same names; it is not searched.)
QObject *findOnCurrentScreen(QQuickWindow *window, const QString &name);
// The first object called `name` anywhere in the window: screens, and pages or popups opened over them
// in the window's overlay.
QObject *findInWindow(QQuickWindow *window, const QString &name);
// The first object of class `className` (or of a class derived from it) among the current screen's
// QObject descendants, such as its backend ("tuvek::PracticeScreenBackend"); null when there is none.
QObject *findBackendOnCurrentScreen(QQuickWindow *window, const char *className);
// True when the popup or dialog called `name` on the current screen is open.
bool isOpenOnCurrentScreen(QQuickWindow *window, const QString &name);

// Scrolls the Flickable (or ListView) that holds `item` so that the item is in view (at its top when
// `toTop`); false when no Flickable holds it.
bool scrollIntoView(QQuickItem *item, bool toTop = false);

// True when `mo` is the class called `className` or derives from it (QML's private classes included).
bool inheritsClass(const QMetaObject *mo, const char *className);
// The Accessible attached object of `item`, or null when it sets no Accessible property.
QObject *accessibleAttached(QObject *item);

} // namespace tuvek::test
