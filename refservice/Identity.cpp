/*
 * Issues random tokens that the store keeps only under their digest, and resolves a request's
 * bearer token back to a candidate or a marketer by looking that digest up. A candidate token
 * records the candidate's generation at the moment of issue, so raising that generation ends every
 * older session at once.
 */
#include "Identity.h"

namespace tuvek::refservice {

namespace {
constexpr int kRefreshLifetimeSeconds = 30 * 24 * 3600;
} // namespace

QString Identity::issueToken(const QString &kind, qint64 owner, int generation, int lifetimeSeconds)
{
    // The plain token is returned to the caller and only its digest is stored, so the token cannot
    // be read back from the store later.
    const QString token = randomHex(32);
    const QString digest = Store::digest(token);
    m_context.store().tokens().insert(digest, {kind, owner, generation, m_context.now().addSecs(lifetimeSeconds)});
    m_context.store().changed(Store::Record::Token, digest);
    return token;
}

QJsonObject Identity::candidateTokens(const Candidate &c)
{
    const int lifetime = m_context.options().tokenLifetimeSeconds;
    // Both tokens carry the candidate's current generation; only the access token uses the
    // configurable lifetime, while the refresh token always lasts a fixed thirty days.
    return {{"access_token", issueToken("access", c.id, c.generation, lifetime)},
            {"refresh_token", issueToken("refresh", c.id, c.generation, kRefreshLifetimeSeconds)},
            {"token_type", "bearer"}, {"expires_in", lifetime}};
}

Candidate *Identity::candidate(const Request &req, Reply *refusalReply)
{
    const QString token = bearerToken(req);
    if (token.isEmpty()) {
        *refusalReply = failure(401, "not_authenticated", "Please log in to continue.");
        return nullptr;
    }
    Store &store = m_context.store();
    const auto it = store.tokens().constFind(Store::digest(token));
    // A refresh or marketer token sent as a bearer is refused here just like an unknown one.
    if (it == store.tokens().cend() || it->kind != QLatin1String("access")) {
        *refusalReply = failure(401, "token_invalid", "Session expired. Please log in again.");
        return nullptr;
    }
    Candidate *c = store.candidateById(it->owner);
    if (!c) {
        *refusalReply = failure(401, "session_invalid", "Your session has ended. Please log in again.");
        return nullptr;
    }
    if (it->generation != c->generation) {
        *refusalReply = failure(401, "session_replaced",
                                "Your account was signed in on another device. Please log in again.");
        return nullptr;
    }
    // Expiry is checked last, so a token that is both replaced and expired reports
    // session_replaced; a token counts as expired from its expiry instant on.
    if (it->expires <= m_context.now()) {
        *refusalReply = failure(401, "token_expired", "Session expired. Please log in again.");
        return nullptr;
    }
    return c;
}

Marketer *Identity::marketer(const Request &req)
{
    const QString token = bearerToken(req);
    if (token.isEmpty())
        return nullptr;
    Store &store = m_context.store();
    const auto it = store.tokens().constFind(Store::digest(token));
    // Unlike candidate tokens, marketer tokens get no generation check.
    if (it == store.tokens().cend() || it->kind != QLatin1String("marketer_access") || it->expires <= m_context.now())
        return nullptr;
    return store.marketerById(it->owner);
}

} // namespace tuvek::refservice
