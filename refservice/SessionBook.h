#pragma once

#include "Identity.h"
#include "Replies.h"
#include "ServiceContext.h"

namespace tuvek::refservice {

// Whose practice a request is about: a candidate (bearer token) or a guest (the key of a demo).
struct Owner
{
    qint64 candidateId = 0;
    QString guestDigest;
    bool valid() const { return candidateId != 0 || !guestDigest.isEmpty(); }
    // The candidate's own session, or the guest session of this key.
    bool owns(const Session &s) const
    {
        return candidateId ? s.candidateId == candidateId : (valid() && s.guest() && s.guestKeyDigest == guestDigest);
    }
};

// The practice sessions of the store: finding them by owner, and closing them, by request or when
// their time is up.
class SessionBook
{
public:
    SessionBook(ServiceContext &context, Identity &identity) : m_context(context), m_identity(identity) {}

    // The guest key (header "X-Demo-Session" on POST, query "demo_session" on GET) or else the
    // candidate's token; an invalid owner comes with the refusing reply.
    Owner owner(const Request &req, bool post, Reply *refusal);

    Session *open(const Owner &owner);        // the unfinished session, closed first when its time is up
    Session *owned(const Owner &owner, const QString &id);
    Session *lastFinished(const Owner &owner);

    bool closeIfExpired(Session &s);
    void close(Session &s, bool early, bool expired);
    // A request read the session: its last use moves on (kept at most once a minute).
    void touch(Session &s);
    // Closes every timed session past its time, forgets tokens that expired a week ago, and drops
    // guest sessions and guest keys unused for the retention time (finished or not).
    void sweep();

private:
    ServiceContext &m_context;
    Identity &m_identity;
};

} // namespace tuvek::refservice
