#include "services/accounts/VersionService.h"

#include "core/ApiClient.h"
#include "core/AppSettings.h"

namespace tuvek {

VersionService::VersionService() : VersionService(ApiClient::instance()) { }

VersionService::VersionService(ApiClient *api) : m_api(api) { }

QCoro::Task<VersionInfo> VersionService::check()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("current"), AppSettings::instance().installedVersion());
    const QJsonObject reply = co_await m_api->get(QStringLiteral("/app/v1/version"), query);
    co_return VersionInfo::fromJson(reply);
}

} // namespace tuvek
