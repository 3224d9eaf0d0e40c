#include "features/marketer/MarketerMessagesBackend.h"

#include "services/NotificationService.h"
#include "services/marketer/MarketerInboxService.h"

namespace tuvek {

MarketerBellBackend::MarketerBellBackend(QObject *parent) : QObject(parent)
{
    connect(&MarketerInboxService::instance(), &MarketerInboxService::unreadCountChanged, this,
            &MarketerBellBackend::unreadCountChanged);
    connect(&NotificationService::instance(), &NotificationService::incoming, this, &MarketerBellBackend::refresh);
}

int MarketerBellBackend::unreadCount() const
{
    return MarketerInboxService::instance().unreadCount();
}

QString MarketerBellBackend::badgeText() const
{
    return badgeText(unreadCount());
}

QString MarketerBellBackend::badgeText(int count)
{
    return count >= 10 ? QStringLiteral("9+") : QString::number(count);
}

void MarketerBellBackend::refresh()
{
    MarketerInboxService::instance().refreshUnread();
}

} // namespace tuvek
