#pragma once

#include "SessionBook.h"

namespace tuvek::refservice {

class Routes;

// "/app/v1/catalog/meta" and "/app/v1/practice/...": starting, resuming, syncing, finishing and
// reviewing sessions, for candidates and guests.
class PracticeApi
{
public:
    PracticeApi(ServiceContext &context, Identity &identity, SessionBook &sessions)
        : m_context(context), m_identity(identity), m_sessions(sessions)
    {
    }

    void addRoutes(Routes &routes);

    Reply catalog(const Request &req);
    Reply start(const Request &req);
    Reply demo(const Request &req);
    Reply current(const Request &req);
    Reply pack(const Request &req);
    Reply sync(const Request &req);
    Reply finish(const Request &req); // submit, done and force-submit
    Reply review(const Request &req);

private:
    // The unfinished session of the GET request's owner (guest key or candidate).
    Session *openTarget(const Request &req, Reply *refusal);
    // The session named by a progress body (sync and final submissions), closed first when its time is up.
    Session *progressTarget(const Request &req, QJsonObject *body, Reply *refusal);
    // Takes the body's answers (the later answer time wins) and position; returns how many changed.
    int mergeProgress(Session &s, const QJsonObject &body);
    // Stores a new open session and answers with it.
    Reply begin(Session s, const QString &guestKey);

    ServiceContext &m_context;
    Identity &m_identity;
    SessionBook &m_sessions;
};

} // namespace tuvek::refservice
