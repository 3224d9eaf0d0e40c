#pragma once

// A practice server on loopback and a controller wired to it with simulated time, shared by the
// controller, sync and state tests.

#include "core/ApiClient.h"
#include "core/MemorySecureStorage.h"
#include "core/Preferences.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeService.h"
#include "support/Await.h"
#include "support/FakeClock.h"
#include "support/RecordedRequest.h"
#include "support/TestServer.h"

#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tuvek::test {

// A request to the practice endpoints as the server saw it, with its endpoint and query items.
struct PracticeRequest : RecordedRequest {
    QString endpoint;   // e.g. "sync" for /app/v1/practice/sync
    QUrlQuery query;

    QJsonArray answers() const { return json().value(QLatin1String("answers")).toArray(); }
    QJsonObject position() const { return json().value(QLatin1String("position")).toObject(); }
};

struct CannedReply {
    int status = 200;
    QJsonObject body;
    // When set, sent instead of the JSON body (a picture), with this content type.
    QByteArray raw = {};
    QByteArray contentType = {};
};

// Answers the practice endpoints like the service would, with per-endpoint overrides. Replies to an
// endpoint can be held back and released later, and the server can go offline (connections refused).
class PracticeServer
{
public:
    using Handler = std::function<CannedReply(const PracticeRequest &)>;

    PracticeServer();
    ~PracticeServer();

    QUrl baseUrl() const { return m_server.baseUrl(); }

    // Overrides the reply of one endpoint ("start", "pack", "sync", "current", ...).
    void on(const QString &endpoint, Handler handler);
    // Replies to this endpoint wait until release() (or releaseAll()).
    void hold(const QString &endpoint, bool holding = true);
    int heldCount() const { return int(m_held.size()); }
    // Sends the oldest held reply (dropped when the app has given up on it and closed the connection).
    void release();

    void goOffline();
    void goOnline();

    QList<PracticeRequest> requests(const QString &endpoint) const;
    int count(const QString &endpoint) const { return int(requests(endpoint).size()); }
    PracticeRequest last(const QString &endpoint) const { return requests(endpoint).constLast(); }

    // Session facts the default replies use.
    QString sessionId = QStringLiteral("S1");
    QString mode = QStringLiteral("untimed");
    QStringList subjects{QStringLiteral("English"), QStringLiteral("Physics")};
    int questionsPerSubject = 4;
    int examDurationMinutes = 120;
    int serverElapsedSeconds = 0;
    bool withSolutions = true;

    // A pack of `questionsPerSubject` questions with ids subjectIndex * 100 + n (n from 1); the correct
    // letter is "A" and the explanation "Because <id>" when `withSolutions`.
    QJsonObject packFor(const QString &subject) const;
    QJsonObject questionObject() const;
    QJsonObject clockObject() const;
    QJsonObject resultsObject() const;
    // A start reply carrying this pack, and the server's copy of the client's state when given.
    QJsonObject startReply(const QJsonObject &pack, const QJsonObject &local = {}) const;
    // The pack with its first question changed by `edit`.
    static QJsonObject withFirstQuestion(QJsonObject pack, const std::function<void(QJsonObject &)> &edit);

private:
    CannedReply reply(const PracticeRequest &request) const;

    TestServer m_server;
    quint16 m_port;
    QHash<QString, Handler> m_handlers;
    QSet<QString> m_holding;
    struct Held {
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> connection;  // gone once the app closed it
        CannedReply canned;
    };
    std::vector<Held> m_held;
    QList<PracticeRequest> m_requests;
};

// A controller over the loopback server, a private preferences file and a fake clock.
struct PracticeHarness {
    PracticeHarness();
    ~PracticeHarness();

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    // While set, every outbox write fails as on a full disk (nothing stored changes).
    std::atomic<bool> failOutboxWrites{false};
    std::unique_ptr<PracticeOutbox> outbox;
    PracticeServer server;
    MemorySecureStorage storage;
    std::unique_ptr<ApiClient> api;
    FakeClock clock;
    std::unique_ptr<PracticeNotifier> notifier;

    const PracticeState &state() const { return notifier->state(); }
    // Starts a signed-in session and waits for its adoption and background pack loads.
    bool start(const QString &mode = QString());
    QList<OutboxRecord> outboxRecords(const QString &sessionId = QStringLiteral("S1"));
    // Lets the real event loop run for a moment (network replies, queued work).
    static void settle(int ms = 50);
};

} // namespace tuvek::test
