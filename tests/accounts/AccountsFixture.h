#pragma once

// Shared set-up of the account tests: a loopback service answering the account and version paths with
// canned replies and recording every request, the API client pointed at it, and an in-memory store.

#include "core/ApiClient.h"
#include "core/MemorySecureStorage.h"
#include "models/accounts/User.h"
#include "support/Await.h"
#include "support/RecordedRequest.h"
#include "support/TestServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tuvek::test {

struct CannedReply {
    int status = 200;
    QByteArray body;
};

class FakeService
{
public:
    FakeService();

    // Every request to `path` gets this JSON object with this status.
    void reply(const QString &path, const QJsonObject &body, int status = 200);
    void replyRaw(const QString &path, const QByteArray &body, int status);
    QList<RecordedRequest> requestsTo(const QString &path) const;

    QUrl baseUrl() const { return server.baseUrl(); }

    TestServer server;
    QList<RecordedRequest> requests;
    QHash<QString, CannedReply> replies;
};

// A candidate object as the server sends it.
QJsonObject candidateJson(const QString &fullName = QStringLiteral("Ada Obi"), int id = 7);

// Points the API client at `base` (short time-outs) and installs a fresh in-memory store.
MemorySecureStorage *installClient(const QUrl &base);

// Runs the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000);

} // namespace tuvek::test

