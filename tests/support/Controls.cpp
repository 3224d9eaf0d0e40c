/*
 * Walks a Qt Quick window's item tree to find what a test can press, and names each item with a
 * path that finds it again later. visibleItems collects the shown subtree. openPopups and
 * inputScope pick where input goes: the last open popup that is modal or has no popup object, else
 * the content item. pressableControls then looks only inside that scope. objectPath joins one
 * segment per ancestor up to the window's content item, and findControl compares that path against
 * every visible item, so a path depends on class names, object names and sibling order.
 * describeControl and accessibleNameOf produce text for messages.
 */
#include "support/Controls.h"

#include "support/ScreenQuery.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace tuvek::test {

namespace {

// A QML type's class carries a suffix of the engine's ("AppFilledButton_QMLTYPE_12"): keep the name.
QString className(const QObject *o)
{
    QString name = QString::fromLatin1(o->metaObject()->className());
    // The check is cut > 0 rather than >= 0, so a name that begins with "_QML" is kept whole.
    const qsizetype cut = name.indexOf(QLatin1String("_QML"));
    return cut > 0 ? name.left(cut) : name;
}

// Prefers the visual parent so paths follow the item tree; non-items and items without a parent
// item fall back to the QObject parent.
QObject *treeParent(const QObject *o)
{
    if (auto *item = qobject_cast<const QQuickItem *>(o); item && item->parentItem())
        return item->parentItem();
    return o->parent();
}

// Lists visual children first, then QObject children that are not already listed and are not items
// with a visual parent elsewhere, so no child is counted twice when sibling indices are computed.
QList<QObject *> treeChildren(const QObject *o)
{
    QList<QObject *> out;
    if (auto *item = qobject_cast<const QQuickItem *>(o))
        for (QQuickItem *child : item->childItems())
            out.append(child);
    for (QObject *child : o->children())
        if (!out.contains(child) && !(qobject_cast<QQuickItem *>(child) && qobject_cast<QQuickItem *>(child)->parentItem()))
            out.append(child);
    return out;
}

QString segment(const QObject *o)
{
    QString s = className(o);
    if (!o->objectName().isEmpty())
        return s + u'"' + o->objectName() + u'"';
    const QObject *parent = treeParent(o);
    if (!parent)
        return s;
    // Only unnamed earlier siblings of the same class are counted. For example, the third unnamed
    // Button under one parent becomes "Button#2", while a named sibling affects no index.
    int index = 0;
    for (QObject *sibling : treeChildren(parent)) {
        if (sibling == o)
            break;
        if (className(sibling) == s && sibling->objectName().isEmpty())
            ++index;
    }
    return s + u'#' + QString::number(index);
}

} // namespace

void visibleItems(QQuickItem *root, QList<QQuickItem *> &out)
{
    // A hidden or fully transparent item prunes its whole subtree, because its children are not
    // shown either.
    if (!root->isVisible() || root->opacity() <= 0)
        return;
    out.append(root);
    for (QQuickItem *child : root->childItems())
        visibleItems(child, out);
}

QList<QQuickItem *> openPopups(QQuickWindow *window)
{
    QList<QQuickItem *> items, popups;
    visibleItems(window->contentItem(), items);
    for (QQuickItem *item : std::as_const(items))
        if (inheritsClass(item->metaObject(), "QQuickPopupItem"))
            popups.append(item);
    return popups;
}

QQuickItem *inputScope(QQuickWindow *window)
{
    QQuickItem *scope = window->contentItem();
    for (QQuickItem *popup : openPopups(window)) {
        // The popup item's popup is its QObject parent.
        const QObject *popupObject = popup->parent();
        // Later popups in the depth-first list overwrite earlier ones, so the last qualifying
        // popup wins; a non-modal popup with a popup object never becomes the scope.
        if (!popupObject || popupObject->property("modal").toBool())
            scope = popup;
    }
    return scope;
}

QList<QQuickItem *> pressableControls(QQuickWindow *window)
{
    QList<QQuickItem *> items, controls;
    visibleItems(inputScope(window), items);
    for (QQuickItem *item : std::as_const(items)) {
        const QMetaObject *mo = item->metaObject();
        // Disabled and zero-sized items are dropped first; scroll bars are excluded before the
        // button test so they are never counted as controls.
        if (!item->isEnabled() || item->width() <= 0 || item->height() <= 0)
            continue;
        if (inheritsClass(mo, "QQuickScrollBar") || inheritsClass(mo, "QQuickScrollIndicator"))
            continue;
        if (inheritsClass(mo, "QQuickAbstractButton") || inheritsClass(mo, "QQuickComboBox"))
            controls.append(item);
    }
    return controls;
}

QString objectPath(const QObject *object)
{
    QStringList parts;
    for (const QObject *o = object; o; o = treeParent(o)) {
        // Stops below the window's content item, so paths are relative to it. An object outside
        // any window climbs to its root.
        if (auto *item = qobject_cast<const QQuickItem *>(o); item && item->window() && item == item->window()->contentItem())
            break;
        parts.prepend(segment(o));
    }
    return parts.join(u'/');
}

QQuickItem *findControl(QQuickWindow *window, const QString &path)
{
    QList<QQuickItem *> items;
    visibleItems(window->contentItem(), items);
    // Returns the first visible item whose path matches; hidden items never match.
    for (QQuickItem *item : std::as_const(items))
        if (objectPath(item) == path)
            return item;
    return nullptr;
}

QString accessibleNameOf(const QQuickItem *item)
{
    // The const_cast is needed because accessibleAttached takes a non-const item. A name that is
    // only whitespace falls through to the button's text.
    if (QObject *a = accessibleAttached(const_cast<QQuickItem *>(item))) {
        const QString name = a->property("name").toString();
        if (!name.trimmed().isEmpty())
            return name;
    }
    if (inheritsClass(item->metaObject(), "QQuickAbstractButton"))
        return item->property("text").toString().trimmed();
    return {};
}

QString describeControl(const QQuickItem *item)
{
    QString d = className(item);
    if (!item->objectName().isEmpty())
        d += QStringLiteral(" \"") + item->objectName() + u'"';
    const QString name = accessibleNameOf(item);
    if (!name.isEmpty())
        d += QStringLiteral(" (") + name + u')';
    // Reports only the nearest named ancestor.
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem())
        if (!p->objectName().isEmpty()) {
            d += QStringLiteral(" in \"") + p->objectName() + u'"';
            break;
        }
    return d;
}

} // namespace tuvek::test
