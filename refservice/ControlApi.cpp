/*
 * Serves the fault-control endpoint on GET and POST through one handler. It first rejects peers
 * and Host headers that are not loopback. For POST it then validates a change and applies it, and
 * every successful answer reports the current switches, token lifetime, forced-update flag, clock
 * offset and service time. A change touches the shared Faults, the service options, the clock and
 * the stored candidates, but only after every value has passed its check.
 */
#include "ControlApi.h"

#include "Transport.h"

namespace tuvek::refservice {

namespace {

bool loopback(const QHostAddress &peer)
{
    if (peer.isLoopback())
        return true;
    bool v4 = false;
    const quint32 ip = peer.toIPv4Address(&v4);
    return v4 && QHostAddress(ip).isLoopback();
}

} // namespace

void ControlApi::addRoutes(Routes &routes)
{
    routes.add("GET", "/_control/faults", this, &ControlApi::control);
    routes.add("POST", "/_control/faults", this, &ControlApi::control);
}

Reply ControlApi::control(const Request &req)
{
    if (!loopback(req.peer))
        return failure(403, "forbidden", "The control endpoint answers only on the loopback interface.");
    // A web page in a local browser must not reach it either: the Host must name a loopback address
    // (no DNS rebinding), and changes need a JSON content type (which a cross-site form cannot send
    // without a preflight that this service never grants).
    const QString host = QString::fromLatin1(req.headers.value("host"));
    // A bracketed IPv6 host such as "[::1]:8080" yields "::1"; any other host drops its port, so
    // "localhost:8080" yields "localhost".
    const QString hostName = host.startsWith(u'[') ? host.section(u']', 0, 0).mid(1) : host.section(u':', 0, 0);
    if (hostName != QLatin1String("localhost") && !loopback(QHostAddress(hostName)))
        return failure(403, "forbidden", "The control endpoint answers only to loopback host names.");
    if (req.method == QLatin1String("POST")) {
        if (!req.headers.value("content-type").toLower().startsWith("application/json"))
            return failure(415, "unsupported_media_type", "Send the control request as application/json.");
        QJsonObject body;
        Reply err;
        if (!bodyObject(req, &body, &err))
            return err;
        // Any refusal from change is returned unchanged; on success the reply below reports the
        // new state.
        if (const Reply refused = change(body); refused.status != 200)
            return refused;
    }
    const ServiceOptions &o = m_context.options();
    return ok({{"faults", m_faults.toJson()}, {"token_lifetime_seconds", o.tokenLifetimeSeconds},
               {"force_update", o.forceUpdate}, {"clock_offset_seconds", m_context.clock().offsetMs() / 1000.0},
               {"server_now", iso(m_context.now())}});
}

Reply ControlApi::change(const QJsonObject &body)
{
    static const QStringList known = Faults::switchKeys()
        + QStringList{"seed", "token_lifetime_seconds", "force_update", "replace_sessions", "advance_clock_seconds",
                      "reset"};
    for (auto it = body.begin(); it != body.end(); ++it)
        if (!known.contains(it.key()))
            return badRequest(QStringLiteral("Unknown control key: %1").arg(it.key()));
    // A reset starts from default switches, including the default seed, and the other keys of the
    // same body then apply on top of them.
    Faults next = body.value("reset").toBool() ? Faults() : m_faults;
    QString error;
    if (!next.apply(body, &error))
        return badRequest(error);
    const QJsonValue lifetime = body.value("token_lifetime_seconds");
    if (body.contains("token_lifetime_seconds") && (!isInteger(lifetime) || lifetime.toInt() < 1))
        return badRequest(QStringLiteral("token_lifetime_seconds must be a whole number of at least 1."));
    for (const char *flag : {"force_update", "replace_sessions", "reset"})
        if (body.contains(flag) && !body.value(flag).isBool())
            return badRequest(QStringLiteral("%1 must be true or false.").arg(flag));
    if (body.contains("advance_clock_seconds") && !body.value("advance_clock_seconds").isDouble())
        return badRequest(QStringLiteral("advance_clock_seconds must be a number."));

    // Nothing is committed before this point, so a refused body leaves every setting as it was.
    m_faults = next;
    ServiceOptions &o = m_context.options();
    if (body.contains("token_lifetime_seconds"))
        o.tokenLifetimeSeconds = lifetime.toInt();
    if (body.contains("force_update"))
        o.forceUpdate = body.value("force_update").toBool();
    if (body.contains("advance_clock_seconds"))
        m_context.clock().advance(qint64(body.value("advance_clock_seconds").toDouble() * 1000));
    // Raising each generation makes Identity::candidate refuse every earlier access token with
    // session_replaced.
    if (body.value("replace_sessions").toBool()) {
        for (auto &c : m_context.store().candidates()) {
            ++c.generation; // as if each candidate had logged in elsewhere
            m_context.store().changed(Store::Record::Candidate, QString::number(c.id));
        }
        m_context.persist();
    }
    m_sessions.sweep();
    return ok();
}

} // namespace tuvek::refservice
