/*
 * Asks the server about client versions: check sends the installed version as the "current" query
 * item and decodes the reply into VersionInfo.
 */
#include "services/VersionService.h"

#include "core/ApiClient.h"
#include "core/AppSettings.h"

namespace tuvek {

VersionService::VersionService() : VersionService(ApiClient::instance()) { }

VersionService::VersionService(ApiClient *api) : _api(api) { }

QCoro::Task<VersionInfo> VersionService::check()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("current"), AppSettings::instance().installedVersion());
    const QJsonObject reply = co_await _api->get(QStringLiteral("/app/v1/version"), query);
    co_return VersionInfo::fromJson(reply);
}

} // namespace tuvek
