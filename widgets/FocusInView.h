#pragma once

class QQuickItem;
class QQuickWindow;

namespace tuvek {

// Scrolls every Flickable (scrolling column, list) around `item`, innermost first, until the item is
// inside each of them, with a small margin; a Flickable whose content fits does not move.
void scrollIntoView(QQuickItem *item);

// Keeps the keyboard focus in view in `window`: whenever the focus moves to an item (Tab, Shift+Tab, a
// dialog giving it back), the scrolling areas around it scroll until it is shown, so a keyboard user never
// works on a control that is off screen. Set up once per window by the root.
void keepFocusInView(QQuickWindow *window);

} // namespace tuvek
