#include "SessionBook.h"

#include <algorithm>

namespace tuvek::refservice {

Owner SessionBook::owner(const Request &req, bool post, Reply *refusalReply)
{
    const QString key = post ? QString::fromUtf8(req.headers.value("x-demo-session")).trimmed()
                             : req.query.queryItemValue("demo_session", QUrl::FullyDecoded).trimmed();
    Owner o;
    if (!key.isEmpty()) {
        o.guestDigest = Store::digest(key);
        return o;
    }
    if (Candidate *c = m_identity.candidate(req, refusalReply))
        o.candidateId = c->id;
    return o;
}

Session *SessionBook::owned(const Owner &owner, const QString &id)
{
    Session *s = m_context.store().sessionById(id);
    return s && owner.owns(*s) ? s : nullptr;
}

Session *SessionBook::open(const Owner &owner)
{
    for (auto &s : m_context.store().sessions()) {
        if (s.completed || !owner.owns(s))
            continue;
        if (closeIfExpired(s)) {
            m_context.persist();
            continue;
        }
        return &s;
    }
    return nullptr;
}

Session *SessionBook::lastFinished(const Owner &owner)
{
    Session *best = nullptr;
    for (auto &s : m_context.store().sessions())
        if (s.completed && owner.owns(s) && (!best || s.endedAt >= best->endedAt))
            best = &s;
    return best;
}

bool SessionBook::closeIfExpired(Session &s)
{
    if (s.completed || !s.timed())
        return false;
    if (m_context.now() <= s.deadline().addSecs(m_context.options().graceSeconds))
        return false;
    close(s, false, true);
    return true;
}

void SessionBook::close(Session &s, bool early, bool expired)
{
    const QDateTime now = m_context.now();
    s.completed = true;
    s.endedAt = expired && s.timed() ? std::min(now, s.deadline()) : now;
    s.submittedEarly = early;
    s.timeExpired = expired;
}

void SessionBook::sweep()
{
    bool changed = false;
    for (auto &s : m_context.store().sessions())
        changed = closeIfExpired(s) || changed;
    const QDateTime cutoff = m_context.now().addDays(-7);
    auto &tokens = m_context.store().tokens();
    const auto before = tokens.size();
    tokens.removeIf([&](const auto &t) { return t.value().expires < cutoff; });
    if (changed || before != tokens.size())
        m_context.persist();
}

} // namespace tuvek::refservice
