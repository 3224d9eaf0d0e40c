#pragma once

#include "Faults.h"
#include "Replies.h"

#include <QAbstractHttpServer>

#include <functional>

namespace tuvek::refservice {

// The address table: "METHOD /path" to a handler, plus GET prefixes whose handler gets the rest of the
// (still percent-encoded) path.
class Routes
{
public:
    using Handler = std::function<Reply(const Request &)>;
    using PrefixHandler = std::function<Reply(const Request &, const QString &rest)>;

    void add(const QString &method, const QString &path, Handler handler);
    template <typename Api>
    void add(const QString &method, const QString &path, Api *api, Reply (Api::*handler)(const Request &))
    {
        add(method, path, [api, handler](const Request &req) { return (api->*handler)(req); });
    }
    void addGetPrefix(const QString &prefix, PrefixHandler handler);

    // The handler's reply; 405 for a known address asked with another method, 404 otherwise.
    Reply dispatch(const Request &req) const;

private:
    QHash<QString, Handler> m_exact;
    QList<QPair<QString, PrefixHandler>> m_getPrefixes;
};

// The HTTP side: turns each request into a `Request`, lets the faults decide its fate (API paths only:
// "/app/" and "/static/"), dispatches it at once and sends the reply, held back by the latency and any
// stall. A held-back reply is dropped if the client has gone meanwhile.
class Transport : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit Transport(bool verbose, QObject *parent = nullptr);

    Routes &routes() { return m_routes; }
    Faults &faults() { return m_faults; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    bool m_verbose = false;
    Routes m_routes;
    Faults m_faults;
};

} // namespace tuvek::refservice
