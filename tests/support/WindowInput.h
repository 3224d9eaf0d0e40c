#pragma once

// Real input in the app's window, as a candidate gives it: the mouse on what is shown, after scrolling it
// into view.

#include <QRectF>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace tuvek::test {

// Scrolls every Flickable around `item` (innermost first) until the item is inside each of them, as the
// app does for the keyboard focus.
void bringIntoView(QQuickItem *item);
// The part of `item` that is shown, in window coordinates: inside the window and inside every clipping
// or scrolling ancestor. Empty when nothing of it can be seen.
QRectF shownRect(QQuickItem *item);
// True when all of `item` is shown: no edge of the window and no scrolling area cuts any of it.
bool wholeInView(QQuickItem *item);
// Scrolls `item` into view and clicks the middle of its shown part with the left button. False, with
// `why`, when it is hidden, disabled or cannot be brought into view.
bool clickInWindow(QQuickItem *item, QString *why = nullptr);

} // namespace tuvek::test
