#pragma once

#include "models/practice/Catalog.h"

#include <QCoroTask>

namespace tuvek {

class ApiClient;

// Reads the practice catalog from the server.
class CatalogService
{
public:
    // `api` defaults to ApiClient::instance().
    explicit CatalogService(ApiClient *api = nullptr);

    // GET "/app/v1/catalog/meta". Throws ApiException or DecodeError.
    QCoro::Task<CatalogMeta> fetchMeta();

private:
    ApiClient *m_api;
};

} // namespace tuvek
