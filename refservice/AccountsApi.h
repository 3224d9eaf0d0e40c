#pragma once

#include "Identity.h"

namespace tuvek::refservice {

class Routes;

// "/app/v1/auth/...", "/app/v1/registration/complete-signup" and "/app/v1/version": the candidate's
// account and the version gate.
class AccountsApi
{
public:
    AccountsApi(ServiceContext &context, Identity &identity) : m_context(context), m_identity(identity) {}

    void addRoutes(Routes &routes);

    Reply login(const Request &req);
    Reply refresh(const Request &req);
    Reply logout(const Request &req);
    Reply me(const Request &req);
    Reply signup(const Request &req);
    Reply version(const Request &req);

private:
    QJsonObject userJson(const Candidate &c);
    // The tokens of a new log-in with the candidate's record.
    QJsonObject signedIn(const Candidate &c);

    ServiceContext &m_context;
    Identity &m_identity;
};

} // namespace tuvek::refservice
