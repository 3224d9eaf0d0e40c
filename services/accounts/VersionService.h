#pragma once

#include "models/accounts/VersionInfo.h"

#include <QCoroTask>

namespace tuvek {

class ApiClient;

// Asks the server whether the installed version may still be used. The server alone decides.
class VersionService
{
public:
    VersionService();
    explicit VersionService(ApiClient *api);

    // GET "/app/v1/version" with `current` = the installed version. ApiException and DecodeError reach the
    // caller.
    QCoro::Task<VersionInfo> check();

private:
    ApiClient *m_api;
};

} // namespace tuvek
