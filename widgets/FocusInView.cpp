#include "widgets/FocusInView.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace tuvek {

namespace {

constexpr double kMargin = 8;

bool isFlickable(const QQuickItem *item)
{
    for (const QMetaObject *mo = item->metaObject(); mo; mo = mo->superClass())
        if (qstrcmp(mo->className(), "QQuickFlickable") == 0)
            return true;
    return false;
}

// Moves `flick`'s content along one axis so that [start, end) (content coordinates) is inside the view.
void scrollAxis(QQuickItem *flick, const char *position, const char *origin, const char *extent,
                double viewSize, double start, double end)
{
    const double current = flick->property(position).toDouble();
    const double lowest = flick->property(origin).toDouble();
    const double highest = lowest + std::max(0.0, flick->property(extent).toDouble() - viewSize);
    double wanted = current;
    if (start < current || end - start > viewSize)
        wanted = start - kMargin;
    else if (end > current + viewSize)
        wanted = end + kMargin - viewSize;
    wanted = std::clamp(wanted, lowest, highest);
    if (wanted != current)
        flick->setProperty(position, wanted);
}

} // namespace

void scrollIntoView(QQuickItem *item)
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
            scrollAxis(p, "contentY", "originY", "contentHeight", p->height(), r.top(), r.bottom());
        if (p->property("contentWidth").toDouble() > p->width())
            scrollAxis(p, "contentX", "originX", "contentWidth", p->width(), r.left(), r.right());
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

} // namespace tuvek
