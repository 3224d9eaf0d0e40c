/*
 * Scripts a loopback HTTP server for client tests by pairing a TestServer with two public members
 * the test sets and reads directly: handler and requests. Each incoming request is first appended
 * to requests as a RecordedRequest and only then handed to handler, so a handler already sees
 * itself in the record. An Answer from the handler is written at once. nullopt parks the responder
 * in m_held until release() answers every parked request with one shared Answer. json() and
 * failure() build the reply bodies the client under test expects.
 */
#pragma once

#include "support/RecordedRequest.h"
#include "support/TestServer.h"

#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tuvek::test {

// A loopback HTTP server whose answers a test scripts: every request is recorded, and the handler either
// answers at once or holds the request until the test releases it.
class ScriptedServer
{
public:
    using Seen = RecordedRequest;

    // Value-initialised, this is an empty 200 reply labelled JSON; test rows use that form for an
    // answer that is never sent.
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };

    // nullopt holds the request until release().
    using Handler = std::function<std::optional<Answer>(const Seen &)>;

    static Answer json(int status, const QJsonObject &object)
    {
        return Answer{status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json"};
    }
    // Empty error or message is left out of "detail", so failure(401, QString(), QString()) yields
    // {"success":false,"detail":{}}.
    static Answer failure(int status, const QString &error, const QString &message)
    {
        QJsonObject detail;
        if (!error.isEmpty())
            detail.insert(QStringLiteral("error"), error);
        if (!message.isEmpty())
            detail.insert(QStringLiteral("message"), message);
        return json(status, {{QStringLiteral("success"), false}, {QStringLiteral("detail"), detail}});
    }

    ScriptedServer()
    {
        // The missing handler receives requests that no registered route takes, so every path the
        // client calls ends up here.
        m_server.http().setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            const Seen seen = RecordedRequest::from(request);
            requests.push_back(seen);
            // With no handler set, every request gets 404 with the body "{}".
            std::optional<Answer> answer = handler ? handler(seen) : Answer{404, "{}", "application/json"};
            if (answer)
                write(responder, *answer);
            else
                m_held.push_back({seen, std::make_unique<QHttpServerResponder>(std::move(responder))});
        });
    }

    QUrl baseUrl() const { return m_server.baseUrl(); }
    TestServer &server() { return m_server; }

    int held() const { return int(m_held.size()); }
    // Answers every held request.
    void release(const Answer &answer)
    {
        // The whole list is taken and cleared before any write, so m_held is empty while answering
        // and held() reads zero afterwards.
        auto held = std::move(m_held);
        m_held.clear();
        for (auto &h : held)
            write(*h.responder, answer);
    }

    QList<Seen> requestsTo(const QString &path) const
    {
        QList<Seen> out;
        for (const auto &s : requests) {
            if (s.path == path)
                out.append(s);
        }
        return out;
    }

    Handler handler;
    QList<Seen> requests;

private:
    struct Held {
        Seen seen;
        std::unique_ptr<QHttpServerResponder> responder;
    };
    static void write(QHttpServerResponder &responder, const Answer &answer)
    {
        // Answer keeps the status as a plain int; it is cast to Qt's status enum only here.
        responder.write(answer.body, answer.contentType, QHttpServerResponder::StatusCode(answer.status));
    }

    TestServer m_server;
    std::vector<Held> m_held;
};

} // namespace tuvek::test
