#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// The message bell of the home screen's header: the unread count of InboxService with its badge text,
// refreshed when the bell is created, on every push event and after the messages screen closes.
class NotificationBellBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY unreadCountChanged)

public:
    explicit NotificationBellBackend(QObject *parent = nullptr);

    int unreadCount() const;
    QString badgeText() const { return badgeTextFor(unreadCount()); }

    // Opens "/notifications"; refreshes the count when it closes.
    Q_INVOKABLE void open();

    // "" for 0, the count below 10, "9+" from 10 on.
    static QString badgeTextFor(int count);

Q_SIGNALS:
    void unreadCountChanged();

private:
    QCoro::Task<> _open();
};

} // namespace tuvek
