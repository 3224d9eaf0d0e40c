#include "services/inbox/InboxService.h"

#include "core/ApiClient.h"
#include "services/accounts/SignOutHooks.h"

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
    : InboxServiceBase(QString::fromLatin1(lastSeenKey), preferences, parent)
    , m_api(api)
{
    Q_UNUSED(kRegistered);
}

ApiClient *InboxService::api() const
{
    return m_api ? m_api : ApiClient::instance();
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

void InboxService::reset()
{
    _forgetMark();
    _setUnread(0);
}

void InboxService::_unreadCountChanged(int count)
{
    Q_EMIT unreadCountChanged(count);
}

} // namespace tuvek
