#include "widgets/FocusInView.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace tuvek {

namespace {

bool isFlickable(const QQuickItem *item)
{
    for (const QMetaObject *mo = item->metaObject(); mo; mo = mo->superClass())
        if (qstrcmp(mo->className(), "QQuickFlickable") == 0)
            return true;
    return false;
}

// Moves `flick`'s content along one axis so that [start, end) (content coordinates) is inside the view,
// `margin` beyond it.
void scrollAxis(QQuickItem *flick, const char *position, const char *origin, const char *extent,
                double viewSize, double start, double end, double margin)
{
    const double current = flick->property(position).toDouble();
    const double lowest = flick->property(origin).toDouble();
    const double highest = lowest + std::max(0.0, flick->property(extent).toDouble() - viewSize);
    double wanted = current;
    if (start < current || end - start > viewSize)
        wanted = start - margin;
    else if (end > current + viewSize)
        wanted = end + margin - viewSize;
    wanted = std::clamp(wanted, lowest, highest);
    if (wanted != current)
        flick->setProperty(position, wanted);
}

} // namespace

void scrollIntoView(QQuickItem *item, double margin, double below)
{
    if (!item)
        return;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!isFlickable(p))
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        if (!content || !content->isAncestorOf(item))
            continue;
        const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        if (p->property("contentHeight").toDouble() > p->height())
            scrollAxis(p, "contentY", "originY", "contentHeight", p->height(), r.top(), r.bottom() + below,
                       margin);
        if (p->property("contentWidth").toDouble() > p->width())
            scrollAxis(p, "contentX", "originX", "contentWidth", p->width(), r.left(), r.right(), margin);
    }
}

void keepFocusInView(QQuickWindow *window)
{
    QObject::connect(window, &QQuickWindow::activeFocusItemChanged, window, [window] {
        QQuickItem *focused = window->activeFocusItem();
        // The window's own content item and focus scopes without a place of their own are no target.
        if (focused && focused != window->contentItem() && focused->width() > 0 && focused->height() > 0)
            scrollIntoView(focused);
    });
}

FocusInView *FocusInView::create(QQmlEngine *, QJSEngine *)
{
    return new FocusInView;
}

void FocusInView::scrollIntoView(QQuickItem *item, qreal margin, qreal below) const
{
    // What QML brings into view has often just appeared, and the layouts and positioners holding it in its
    // scrolling area place it only when the window next polishes: they place it now, outermost first.
    QList<QQuickItem *> holders;
    for (QQuickItem *p = item; p && !isFlickable(p); p = p->parentItem())
        holders.prepend(p);
    for (QQuickItem *holder : std::as_const(holders))
        holder->ensurePolished();
    tuvek::scrollIntoView(item, margin, below);
}

} // namespace tuvek
