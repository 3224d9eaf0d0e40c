#pragma once

// Set-up shared by the tests that speak to a loopback service through the process-wide API client: a
// service answering a fixed set of paths with canned replies, the client pointed at it, and a wait that
// runs the event loop.

#include "support/RecordedRequest.h"
#include "support/TestServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>

namespace tuvek {
class SecureStorage;
}

namespace tuvek::test {

// A loopback service that answers each of `paths` with the reply set for it and records every request.
class CannedService
{
public:
    struct Reply {
        int status = 200;
        QByteArray body;
    };

    // A path without a reply answers 404 with `unsetBody` (JSON).
    CannedService(const QStringList &paths, const QByteArray &unsetBody);

    // Every request to `path` gets this JSON object with this status.
    void reply(const QString &path, const QJsonObject &body, int status = 200);
    void replyRaw(const QString &path, const QByteArray &body, int status);
    QList<RecordedRequest> requestsTo(const QString &path) const;

    QUrl baseUrl() const { return server.baseUrl(); }

    TestServer server;
    QList<RecordedRequest> requests;
    QHash<QString, Reply> replies;
};

// Points the process-wide API client at `base` with short time-outs (by default 2 s to connect, 4 s to
// receive). The client keeps its tokens in `storage`, or in SecureStorage::instance() at the time of use
// when null.
void pointApiAt(const QUrl &base, SecureStorage *storage = nullptr,
                std::chrono::milliseconds connectTimeout = std::chrono::milliseconds(2000),
                std::chrono::milliseconds receiveTimeout = std::chrono::milliseconds(4000));

// Runs the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

} // namespace tuvek::test
