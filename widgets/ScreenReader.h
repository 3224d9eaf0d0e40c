#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace tuvek {

// `ScreenReader` for QML: spoken announcements that do not move the focus.
class ScreenReader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static ScreenReader *create(QQmlEngine *, QJSEngine *);

    // Asks the screen reader to say `text` politely, from `source`. True when the platform's own
    // announcement was sent (Qt 6.8 and later); false when the caller must show it itself
    // (`Announcement` then shows a notification, which screen readers read as it appears).
    Q_INVOKABLE bool announce(QQuickItem *source, const QString &text) const;

private:
    using QObject::QObject;
};

} // namespace tuvek
