/*
 * Exposes the process-wide InboxService unread count to QML for the header bell. The constructor
 * forwards the inbox's change signal, refreshes the inbox on every incoming push and once right
 * away. badgeTextFor turns the count into the badge string.
 */
#include "features/notifications/NotificationBellBackend.h"

#include "services/NotificationService.h"
#include "services/inbox/InboxService.h"
#include "shell/AppRouter.h"

namespace tuvek {

NotificationBellBackend::NotificationBellBackend(QObject *parent) : QObject(parent)
{
    InboxService *inbox = InboxService::instance();
    connect(inbox, &InboxService::unreadCountChanged, this, &NotificationBellBackend::unreadCountChanged);
    // Uses this as the context object, so the refresh connection is dropped when the bell is
    // destroyed.
    connect(&NotificationService::instance(), &NotificationService::incoming, this,
            [inbox] { inbox->refreshUnread(); });
    inbox->refreshUnread();
}

int NotificationBellBackend::unreadCount() const
{
    return InboxService::instance()->unreadCount();
}

QString NotificationBellBackend::badgeTextFor(int count)
{
    if (count <= 0)
        return QString();
    // Example: 9 gives "9", 10 or more gives "9+", and 0 or a negative count gives an empty string
    // that hides the badge.
    return count < 10 ? QString::number(count) : QStringLiteral("9+");
}

void NotificationBellBackend::open()
{
    _open();
}

QCoro::Task<> NotificationBellBackend::_open()
{
    co_await appRouter().push(QStringLiteral("/notifications"));
    // The count belongs to the process-wide inbox, so it is refreshed even if the bell has gone.
    InboxService::instance()->refreshUnread();
}

} // namespace tuvek
