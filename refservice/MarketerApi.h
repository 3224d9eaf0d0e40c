#pragma once

#include "Identity.h"

namespace tuvek::refservice {

class Routes;

// "/app/v1/marketer/..." and "/app/v1/notifications/marketer-inbox": the marketer's own account,
// statement and messages. Nothing here answers 401: the client would take it for the candidate's
// expired sign-in.
class MarketerApi
{
public:
    MarketerApi(ServiceContext &context, Identity &identity) : m_context(context), m_identity(identity) {}

    void addRoutes(Routes &routes);

    Reply login(const Request &req);
    Reply registration(const Request &req);
    Reply status(const Request &req);
    Reply inbox(const Request &req);

private:
    QJsonObject marketerJson(const Marketer &m) const;
    QJsonObject signedIn(const Marketer &m); // the marketer's tokens and record

    ServiceContext &m_context;
    Identity &m_identity;
};

} // namespace tuvek::refservice
