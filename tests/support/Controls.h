#pragma once

// The controls of the app's window as the screen tests walk them: what a candidate can press, where it
// sits in the tree (a key that finds it again on a freshly built screen), and the popups that are open.

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace tuvek::test {

// Visible items under `root`, depth first (hidden and fully transparent subtrees are skipped).
void visibleItems(QQuickItem *root, QList<QQuickItem *> &out);
// The open popups (their popup items), bottom first.
QList<QQuickItem *> openPopups(QQuickWindow *window);
// Where the keyboard and the mouse work now: the top open modal popup, else the window's content.
QQuickItem *inputScope(QQuickWindow *window);
// Every control a candidate can activate in the input scope: visible, enabled buttons of any kind
// (tiles, rows, switches, radio buttons, check boxes) and drop-downs; scroll bars are no control.
QList<QQuickItem *> pressableControls(QQuickWindow *window);

// Where `object` sits: its class and name or place among its siblings, from the window's content down.
QString objectPath(const QObject *object);
// The control at `path` (objectPath) in the window now, or null.
QQuickItem *findControl(QQuickWindow *window, const QString &path);
// A control for people: its name or text and its place.
QString describeControl(const QQuickItem *item);
// The name a screen reader gets: the explicit Accessible.name, else a button's text.
QString accessibleNameOf(const QQuickItem *item);

} // namespace tuvek::test
