#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;
class QQuickWindow;

namespace tuvek {

// Scrolls every Flickable (scrolling column, list) around `item`, innermost first, until the item and
// the `below` pixels under it are inside each of them: an area that is out of view, wholly or in part,
// comes in with `margin` to spare; one larger than the view shows its start. A Flickable whose content
// fits does not move, and none scrolls past its content's ends.
void scrollIntoView(QQuickItem *item, double margin = 8, double below = 0);

// Keeps the keyboard focus in view in `window`: whenever the focus moves to an item (Tab, Shift+Tab, a
// dialog giving it back), the scrolling areas around it scroll until it is shown, so a keyboard user never
// works on a control that is off screen. Set up once per window by the root.
void keepFocusInView(QQuickWindow *window);

// `FocusInView` for QML: the same scrolling for what must come into view without taking the focus (an
// option chosen by key, a judgement or an error that appears, the current question's cell).
class FocusInView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static FocusInView *create(QQmlEngine *, QJSEngine *);

    // scrollIntoView() above.
    Q_INVOKABLE void scrollIntoView(QQuickItem *item, qreal margin = 8, qreal below = 0) const;

private:
    using QObject::QObject;
};

} // namespace tuvek
