#pragma once

#include "Faults.h"
#include "SessionBook.h"

namespace tuvek::refservice {

class Routes;

// "/_control/faults": shows and changes the fault switches, the token lifetime, the forced update and
// the service's clock. It answers only to loopback peers that name a loopback host, and takes JSON
// only, so a web page in a local browser cannot reach it.
class ControlApi
{
public:
    ControlApi(ServiceContext &context, SessionBook &sessions, Faults &faults)
        : m_context(context), m_sessions(sessions), m_faults(faults)
    {
    }

    void addRoutes(Routes &routes);

    Reply control(const Request &req);

private:
    // Checks every key of a change first and applies it whole, or refuses it and changes nothing.
    Reply change(const QJsonObject &body);

    ServiceContext &m_context;
    SessionBook &m_sessions;
    Faults &m_faults;
};

} // namespace tuvek::refservice
