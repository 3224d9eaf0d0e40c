/*
 * Finds and closes practice sessions on behalf of an owner, either a candidate or a guest key.
 * owner() reads the request, and owned, open and lastFinished filter the store's sessions through
 * Owner::owns. close marks a session finished and flags it on the store without writing; callers
 * such as open and sweep call persist after closing. sweep runs every second from the service
 * timer: it closes overdue timed sessions, drops old tokens and removes stale guest sessions and
 * keys.
 */
#include "SessionBook.h"

#include <QSet>

#include <algorithm>

namespace tuvek::refservice {

Owner SessionBook::owner(const Request &req, bool post, Reply *refusalReply)
{
    // POST reads the guest key from a header, and GET reads it from the query.
    const QString key = post ? QString::fromUtf8(req.headers.value("x-demo-session")).trimmed()
                             : req.query.queryItemValue("demo_session", QUrl::FullyDecoded).trimmed();
    Owner o;
    if (!key.isEmpty()) {
        // A guest key wins: the bearer token is not consulted, and only the key's digest is kept.
        o.guestDigest = Store::digest(key);
        return o;
    }
    // Without a key the token decides. On refusal the Owner stays invalid (candidate id 0) and the
    // identity check fills the reply.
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
    // Returns the first unfinished session in store order. Expired ones found on the way are
    // closed and written before the search goes on.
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
    // With 30 grace seconds and a deadline of 10:00:00, the session stays open until the clock
    // passes 10:00:30.
    if (m_context.now() <= s.deadline().addSecs(m_context.options().graceSeconds))
        return false;
    close(s, false, true);
    return true;
}

void SessionBook::close(Session &s, bool early, bool expired)
{
    const QDateTime now = m_context.now();
    s.completed = true;
    // An expired timed session ends at its deadline, not when the sweep noticed it; a sweep at
    // 10:00:31 still records 10:00:00.
    s.endedAt = expired && s.timed() ? std::min(now, s.deadline()) : now;
    s.submittedEarly = early;
    s.timeExpired = expired;
    // Only marks the change; the caller must persist.
    m_context.store().changed(Store::Record::Session, s.id);
}

void SessionBook::touch(Session &s)
{
    const QDateTime now = m_context.now();
    // Writes at most once a minute per session; the first touch always writes because touchedAt is
    // still invalid.
    if (s.touchedAt.isValid() && s.touchedAt.secsTo(now) < 60)
        return;
    s.touchedAt = now;
    m_context.store().changed(Store::Record::Session, s.id);
    m_context.persist();
}

void SessionBook::sweep()
{
    Store &store = m_context.store();
    const QDateTime now = m_context.now();
    bool changed = false;
    for (auto &s : store.sessions())
        changed = closeIfExpired(s) || changed;

    const QDateTime tokenCutoff = now.addDays(-7);
    store.tokens().removeIf([&](const auto &t) {
        const bool gone = t.value().expires < tokenCutoff;
        if (gone) {
            store.changed(Store::Record::Token, t.key());
            changed = true;
        }
        return gone;
    });

    // Guest practice leaves nothing behind for long: a demo session unused (finished, expired or left
    // open) for the retention time goes, and so does a guest key no session refers to any more.
    const QDateTime guestCutoff = now.addSecs(-qint64(m_context.options().demoRetentionMinutes) * 60);
    QSet<QString> keysInUse;
    store.sessions().removeIf([&](const Session &s) {
        if (!s.guest())
            return false;
        // Last use is the latest of touch, end and start times.
        const QDateTime last = std::max({s.touchedAt, s.endedAt, s.startedAt});
        if (last >= guestCutoff) {
            // Only guest sessions that are kept record their key, so this filter must run before
            // the key filter below.
            keysInUse.insert(s.guestKeyDigest);
            return false;
        }
        store.changed(Store::Record::Session, s.id);
        changed = true;
        return true;
    });
    store.guestKeys().removeIf([&](const auto &k) {
        // A key goes only when no kept session uses it and its own stored time is also before the
        // cutoff.
        const bool gone = !keysInUse.contains(k.key()) && !(k.value() >= guestCutoff);
        if (gone) {
            store.changed(Store::Record::GuestKey, k.key());
            changed = true;
        }
        return gone;
    });
    if (changed)
        m_context.persist();
}

} // namespace tuvek::refservice
