/*
 * Shows one transient notice per screen: show() deletes any child of the screen carrying the
 * notice name, then builds the notice from QML in the screen's engine with its parent, name, text
 * and duration set, and makes the screen its QObject parent.
 */
#include "widgets/Notices.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace tuvek {

namespace {
// The name that marks a notice so the next one replaces it.
const QString kNoticeName = QStringLiteral("transientNotice");
}

QQuickItem *Notices::show(QQuickItem *screen, const QString &text, int durationMs)
{
    QQmlEngine *engine = screen ? qmlEngine(screen) : nullptr;
    if (!engine)
        return nullptr;
    // Only direct child items are searched; deleteLater removes the old notice at the next event
    // loop.
    for (QQuickItem *child : screen->childItems())
        if (child->objectName() == kNoticeName)
            child->deleteLater();
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Tuvek/widgets/TransientNotice.qml")));
    QObject *object = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(screen)},
         {QStringLiteral("objectName"), kNoticeName},
         {QStringLiteral("text"), text},
         {QStringLiteral("duration"), durationMs}},
        qmlContext(screen));
    auto *notice = qobject_cast<QQuickItem *>(object);
    if (!notice) {
        qWarning().noquote() << "[Notices]" << component.errorString();
        // The component built something that is not an item, so it is deleted.
        delete object;
        return nullptr;
    }
    notice->setParent(screen);
    return notice;
}

} // namespace tuvek
