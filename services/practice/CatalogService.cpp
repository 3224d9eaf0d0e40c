/*
 * Fetches the practice catalog's metadata through the given API client, or else the process-wide
 * one, and decodes the reply into CatalogMeta.
 */
#include "services/practice/CatalogService.h"

#include "core/ApiClient.h"

namespace tuvek {

CatalogService::CatalogService(ApiClient *api)
    : m_api(api)
{
}

QCoro::Task<CatalogMeta> CatalogService::fetchMeta()
{
    ApiClient *api = m_api ? m_api : ApiClient::instance();
    const QJsonObject reply = co_await api->get(QStringLiteral("/app/v1/catalog/meta"));
    co_return CatalogMeta::fromJson(reply);
}

} // namespace tuvek
