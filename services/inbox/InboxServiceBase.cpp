#include "services/inbox/InboxServiceBase.h"

#include "core/Preferences.h"

#include <QPointer>

namespace tuvek {

InboxServiceBase::InboxServiceBase(QString lastSeenKey, Preferences *preferences, QObject *parent)
    : QObject(parent), m_lastSeenKey(std::move(lastSeenKey)), m_preferences(preferences)
{
}

Preferences *InboxServiceBase::preferences() const
{
    return m_preferences ? m_preferences : Preferences::instance();
}

qint64 InboxServiceBase::lastSeenId() const
{
    const std::optional<QString> stored = preferences()->getString(m_lastSeenKey);
    bool ok = false;
    const qint64 id = stored ? stored->toLongLong(&ok) : 0;
    return ok ? id : 0;
}

void InboxServiceBase::markSeen(qint64 id)
{
    if (lastSeenId() < id)
        preferences()->setString(m_lastSeenKey, QString::number(id));
    _setUnread(0);
}

QCoro::Task<> InboxServiceBase::refreshUnread()
{
    QPointer<InboxServiceBase> self(this);
    try {
        const qint64 seen = lastSeenId();
        const InboxPage page = co_await fetch();
        if (!self)
            co_return;
        int unread = 0;
        for (const InboxItem &item : page.items)
            if (item.id > seen)
                ++unread;
        self->_setUnread(unread);
    } catch (...) {
        // The badge keeps what it showed.
    }
}

void InboxServiceBase::_forgetMark()
{
    preferences()->remove(m_lastSeenKey);
}

void InboxServiceBase::_setUnread(int count)
{
    if (m_unreadCount == count)
        return;
    m_unreadCount = count;
    _unreadCountChanged(count);
}

} // namespace tuvek
