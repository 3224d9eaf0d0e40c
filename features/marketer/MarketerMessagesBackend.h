#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// The marketer's message bell: the unread count of the marketer's inbox and its badge text.
class MarketerBellBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY unreadCountChanged)

public:
    explicit MarketerBellBackend(QObject *parent = nullptr);

    int unreadCount() const;
    // The count below 10, "9+" from 10 on.
    QString badgeText() const;
    static QString badgeText(int count);

    // Counts the unread messages again (not awaited); failures leave the badge as it is.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void unreadCountChanged();
};

} // namespace tuvek
