#include "services/inbox/InboxService.h"

#include "core/ApiClient.h"
#include "core/Preferences.h"
#include "services/accounts/SignOutHooks.h"

#include <QPointer>
#include <QUrlQuery>

namespace tuvek {

namespace {

const QString kSignOutStep = QStringLiteral("inbox");

// Signing out forgets the mark, so the next candidate on this machine starts with every message unread.
// The step is registered when the program starts (whenever this file is part of it), so it also runs
// when the sign-in ends before any bell was shown.
void forgetMark()
{
    InboxService::instance()->reset();
}

const bool kRegistered = [] {
    SignOutHooks::add(kSignOutStep, forgetMark);
    return true;
}();

} // namespace

InboxService *InboxService::instance()
{
    static InboxService *service = new InboxService();
    return service;
}

InboxService::InboxService(ApiClient *api, Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_preferences(preferences)
{
    Q_UNUSED(kRegistered);
}

ApiClient *InboxService::api() const
{
    return m_api ? m_api : ApiClient::instance();
}

Preferences *InboxService::preferences() const
{
    return m_preferences ? m_preferences : Preferences::instance();
}

QCoro::Task<InboxPage> InboxService::fetch(std::optional<qint64> beforeId)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(pageSize));
    if (beforeId)
        query.addQueryItem(QStringLiteral("before_id"), QString::number(*beforeId));
    const QJsonObject reply = co_await api()->get(QStringLiteral("/app/v1/notifications/inbox"), query);
    co_return InboxPage::fromJson(reply);
}

qint64 InboxService::lastSeenId() const
{
    const std::optional<QString> stored = preferences()->getString(QString::fromLatin1(lastSeenKey));
    bool ok = false;
    const qint64 id = stored ? stored->toLongLong(&ok) : 0;
    return ok ? id : 0;
}

void InboxService::markSeen(qint64 id)
{
    if (lastSeenId() < id)
        preferences()->setString(QString::fromLatin1(lastSeenKey), QString::number(id));
    _setUnread(0);
}

QCoro::Task<> InboxService::refreshUnread()
{
    QPointer<InboxService> self(this);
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

void InboxService::reset()
{
    preferences()->remove(QString::fromLatin1(lastSeenKey));
    _setUnread(0);
}

void InboxService::_setUnread(int count)
{
    if (m_unreadCount == count)
        return;
    m_unreadCount = count;
    Q_EMIT unreadCountChanged(count);
}

} // namespace tuvek
