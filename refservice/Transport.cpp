/*
 * Routes HTTP requests to handlers and writes their replies, with injected faults on client-facing
 * paths. Routes holds handlers for exact method-and-path pairs and handlers for GET prefixes.
 * Transport turns each Qt request into a Request, lets Faults decide whether to serve, drop, fail
 * or stall it, runs dispatch, and sends the reply at once or after a delay.
 */
#include "Transport.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace tuvek::refservice {

void Routes::add(const QString &method, const QString &path, Handler handler)
{
    // The key joins method and path with a space, as in "POST /app/x"; adding the same pair again
    // replaces the handler.
    m_exact.insert(method + u' ' + path, std::move(handler));
}

void Routes::addGetPrefix(const QString &prefix, PrefixHandler handler)
{
    // Prefixes are tried in the order they were added.
    m_getPrefixes.append({prefix, std::move(handler)});
}

Reply Routes::dispatch(const Request &req) const
{
    // GET prefixes are tried first and win over exact GET routes. The handler gets the rest of the
    // path: prefix "/static/" with path "/static/a.png" passes "a.png".
    if (req.method == QLatin1String("GET"))
        for (const auto &[prefix, handler] : m_getPrefixes)
            if (req.path.startsWith(prefix))
                return handler(req, req.path.mid(prefix.size()));
    if (const auto it = m_exact.constFind(req.method + u' ' + req.path); it != m_exact.cend())
        return (*it)(req);
    // A path known only under the other of GET and POST gives 405 instead of 404. A request whose
    // method became "OTHER" gets a 405 naming GET if that route exists, otherwise POST.
    for (const QString &m : {QStringLiteral("GET"), QStringLiteral("POST")})
        if (m != req.method && m_exact.contains(m + u' ' + req.path))
            return failure(405, "method_not_allowed", QStringLiteral("Use %1 for this address.").arg(m));
    return notFound();
}

Transport::Transport(bool verbose, QObject *parent) : QAbstractHttpServer(parent), m_verbose(verbose) {}

namespace {

Request requestOf(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request req;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: req.method = QStringLiteral("GET"); break;
    case QHttpServerRequest::Method::Post: req.method = QStringLiteral("POST"); break;
    default: req.method = QStringLiteral("OTHER"); break;
    }
    // The path stays percent-encoded, so routes must be registered in encoded form.
    req.path = request.url().path(QUrl::FullyEncoded);
    req.query = request.query();
    // Header names are lowercased, so handlers look them up in lower case.
    for (const auto &[name, value] : request.headers())
        req.headers.insert(name.toLower(), value);
    req.body = request.body();
    req.peer = socket->peerAddress();
    return req;
}

} // namespace

bool Transport::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const Request req = requestOf(request, socket);
    const bool api = req.path.startsWith(QLatin1String("/app/")) || req.path.startsWith(QLatin1String("/static/"));
    const Faults::Fate fate = api ? m_faults.decide() : Faults::Fate::Serve;
    // Indexed by the fate's value, so the names must follow the order of Faults::Fate.
    static const char *const fateNames[] = {"served", "dropped", "failed", "stalled"};
    if (fate != Faults::Fate::Serve || m_verbose)
        std::fprintf(stderr, "[RefService] %s %s: %s\n", qPrintable(req.method), qPrintable(req.path),
                     fateNames[int(fate)]);
    if (fate == Faults::Fate::Drop) {
        // Closes the connection without a reply; returning true tells Qt the request was handled.
        socket->abort();
        return true;
    }
    // The request is handled at once (a stalled or slowed reply may still change state, like a real
    // server whose answer is lost); only the reply waits.
    const Reply reply = fate == Faults::Fate::Fail
        ? failure(m_faults.errorStatus(), "service_unavailable", "Service temporarily unavailable.")
        : m_routes.dispatch(req);
    // Only client-facing paths get the configured latency, and a stall adds its own wait on top.
    int delay = api ? m_faults.switches().latencyMs : 0;
    if (fate == Faults::Fate::Stall)
        delay += m_faults.switches().stallMs;
    // The responder is move-only, so it is shared so that the lambda can be copied into the timer.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto send = [responder, reply, guard = QPointer<QTcpSocket>(socket)]() {
        // The QPointer becomes null if the socket is destroyed, and a disconnected socket is
        // skipped, so a late reply to a closed connection is dropped.
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        responder->write(reply.body, reply.contentType,
                         static_cast<QHttpServerResponder::StatusCode>(reply.status));
    };
    // The timer is tied to this object, so the reply is not sent if the Transport is destroyed
    // first.
    if (delay > 0)
        QTimer::singleShot(delay, this, send);
    else
        send();
    return true;
}

void Transport::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The same 404 reply that dispatch gives for unknown paths.
    const Reply r = notFound();
    makeResponder(request, socket).write(r.body, r.contentType, QHttpServerResponder::StatusCode::NotFound);
}

} // namespace tuvek::refservice
