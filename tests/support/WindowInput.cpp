/*
 * Drives the app's window as a user would. An item is scrolled into view, its visible part is
 * found by clipping it against the window and against its clipping or scrolling ancestors, and the
 * mouse clicks inside that part.
 */
#include "support/WindowInput.h"

#include "support/ScreenQuery.h"
#include "widgets/FocusInView.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tuvek::test {

namespace {

bool isFlickable(const QQuickItem *item)
{
    return inheritsClass(item->metaObject(), "QQuickFlickable");
}

} // namespace

void bringIntoView(QQuickItem *item)
{
    tuvek::scrollIntoView(item);
}

QRectF shownRect(QQuickItem *item)
{
    QQuickWindow *window = item->window();
    if (!window || !item->isVisible())
        return {};
    QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Parts beyond the window's edge cannot be clicked.
    shown &= QRectF(0, 0, window->width(), window->height());
    for (QQuickItem *p = item->parentItem(); p && !shown.isEmpty(); p = p->parentItem())
        if (p->clip() || isFlickable(p))
            shown &= p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
    return shown;
}

bool wholeInView(QQuickItem *item)
{
    const QRectF shown = shownRect(item);
    // The half-pixel slack absorbs fractional sizes and rounding in the mapping.
    return shown.width() >= item->width() - 0.5 && shown.height() >= item->height() - 0.5;
}

bool clickInWindow(QQuickItem *item, QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!item || !item->window())
        return fail(QStringLiteral("no item in a window"));
    if (!item->isVisible())
        return fail(QStringLiteral("not visible"));
    if (!item->isEnabled())
        return fail(QStringLiteral("not enabled"));
    bringIntoView(item);
    QTest::qWait(1); // let the scrolled content be laid out
    const QRectF shown = shownRect(item);
    // Under one pixel in either direction there is nothing to aim at.
    if (shown.width() < 1 || shown.height() < 1)
        return fail(QStringLiteral("cannot be brought into view"));
    // The centre of the shown part, not of the item, so an item that is partly cut off is still
    // hit on its visible area.
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, shown.center().toPoint());
    return true;
}

} // namespace tuvek::test
