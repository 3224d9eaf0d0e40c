#include "services/marketer/MarketerInboxService.h"

#include "core/HttpClient.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "services/marketer/MarketerSession.h"

namespace tuvek {

namespace {

HttpRequest inboxRequest(const QString &token, std::optional<qint64> beforeId)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/app/v1/notifications/marketer-inbox");
    request.query.addQueryItem(QStringLiteral("limit"), QString::number(MarketerInboxService::kPageSize));
    if (beforeId)
        request.query.addQueryItem(QStringLiteral("before_id"), QString::number(*beforeId));
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

} // namespace

MarketerInboxService &MarketerInboxService::instance()
{
    static auto *service = new MarketerInboxService();
    return *service;
}

MarketerInboxService::MarketerInboxService(SecureStorage *storage, HttpClient *http, Preferences *preferences,
                                           QObject *parent)
    : InboxServiceBase(kLastSeenKey, preferences, parent), m_storage(storage), m_http(http)
{
}

SecureStorage *MarketerInboxService::storage() const { return m_storage ? m_storage : SecureStorage::instance(); }
HttpClient *MarketerInboxService::http() const { return m_http ? m_http : marketer::httpClient(); }

QCoro::Task<InboxPage> MarketerInboxService::fetch(std::optional<qint64> beforeId)
{
    SecureStorage *store = storage();
    const std::optional<QString> token = co_await marketer::accessToken(store);
    if (!token)
        throw MarketerPortalException(kNoTokenMessage);
    const HttpReply reply = co_await http()->send(inboxRequest(*token, beforeId));
    if (reply.status == 401) {
        co_await marketer::removeTokens(store);
        throw MarketerPortalException(marketer::kSessionExpiredMessage, true);
    }
    const QJsonObject body = reply.json.toObject();
    if (!reply.json.isObject() || body.value(QLatin1String("success")) != QJsonValue(true))
        throw MarketerPortalException(kLoadFailedMessage);
    co_return InboxPage::fromJson(body);
}

void MarketerInboxService::adoptOwner(qint64 marketerId)
{
    const QString owner = QString::number(marketerId);
    if (preferences()->getString(kOwnerKey) == owner)
        return;
    _forgetMark();
    preferences()->setString(kOwnerKey, owner);
    _setUnread(0);
}

void MarketerInboxService::forget()
{
    _forgetMark();
    preferences()->remove(kOwnerKey);
    _setUnread(0);
}

void MarketerInboxService::_unreadCountChanged(int)
{
    Q_EMIT unreadCountChanged();
}

} // namespace tuvek
