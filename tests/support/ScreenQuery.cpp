/*
 * Looks up things in the app's root window for tests. The current screen comes from the window's
 * "stackView" property, and name searches walk the object and item trees from that screen or from
 * the content item. The scroll and accessibility helpers recognise Qt Quick's private classes by
 * class name through inheritsClass.
 */
#include "support/ScreenQuery.h"

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace tuvek::test {

QQuickItem *currentScreen(QQuickWindow *window)
{
    // Null when the window exposes no "stackView"; callers then fall back to the content item or
    // return null.
    auto *stack = window->property("stackView").value<QObject *>();
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

bool screensSettled(QQuickWindow *window)
{
    auto *stack = window->property("stackView").value<QQuickItem *>();
    return stack && !stack->property("busy").toBool();
}

namespace {
// The first object called `name` below `root`: its QObject children and child items, breadth first.
QObject *findBelow(QObject *root, const QString &name)
{
    // A queue, so a nearer object wins over a deeper one with the same name.
    QList<QObject *> pending{root};
    while (!pending.isEmpty()) {
        QObject *o = pending.takeFirst();
        if (o->objectName() == name)
            return o;
        // Both trees are walked because an item's visual children need not be its QObject
        // children; the contains check keeps an item that is both kinds of child from being queued
        // twice.
        pending.append(o->children());
        if (auto *item = qobject_cast<QQuickItem *>(o))
            for (QQuickItem *child : item->childItems())
                if (!pending.contains(child))
                    pending.append(child);
    }
    return nullptr;
}
} // namespace

QObject *findOnCurrentScreen(QQuickWindow *window, const QString &name)
{
    QQuickItem *screen = currentScreen(window);
    // Without a current screen the whole content item is searched.
    return findBelow(screen ? static_cast<QObject *>(screen) : window->contentItem(), name);
}

QObject *findInWindow(QQuickWindow *window, const QString &name)
{
    return findBelow(window->contentItem(), name);
}

QObject *findBackendOnCurrentScreen(QQuickWindow *window, const char *className)
{
    QQuickItem *screen = currentScreen(window);
    if (!screen)
        return nullptr;
    // findChildren is recursive, so the first match in its order is returned, which need not be
    // the nearest one.
    const QList<QObject *> all = screen->findChildren<QObject *>();
    for (QObject *child : all)
        if (child->inherits(className))
            return child;
    return nullptr;
}

bool isOpenOnCurrentScreen(QQuickWindow *window, const QString &name)
{
    QObject *o = findOnCurrentScreen(window, name);
    return o && o->property("opened").toBool();
}

bool inheritsClass(const QMetaObject *mo, const char *className)
{
    // Compares class name strings along the superclass chain, so classes without a public header
    // can still be tested.
    for (; mo; mo = mo->superClass())
        if (qstrcmp(mo->className(), className) == 0)
            return true;
    return false;
}

bool scrollIntoView(QQuickItem *item, bool toTop)
{
    // Only the innermost Flickable ancestor is scrolled; the function returns after it.
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!inheritsClass(p->metaObject(), "QQuickFlickable"))
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        // The item's position in the content item is the contentY that would put its top at the
        // view's top.
        const qreal y = item->mapToItem(content ? content : p, QPointF(0, 0)).y();
        const qreal top = p->property("contentY").toReal();
        const qreal bottom = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
        if (toTop || y < top || y + item->height() > top + p->height())
            p->setProperty("contentY", std::max<qreal>(0, std::min(y - 16, bottom)));
        return true;
    }
    return false;
}

QObject *accessibleAttached(QObject *item)
{
    // Attached objects are created as QObject children of the item, so only its direct children
    // are checked.
    for (QObject *child : item->children())
        if (inheritsClass(child->metaObject(), "QQuickAccessibleAttached"))
            return child;
    return nullptr;
}

} // namespace tuvek::test
