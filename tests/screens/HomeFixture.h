#pragma once

// Shared set-up of the home, messages, welcome and documents tests: a loopback API whose answers each
// test scripts by path, the API client pointed at it with an in-memory store, and a preferences file of
// the test's own.

#include "core/MemorySecureStorage.h"
#include "support/LoopbackApi.h"

#include <QHash>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace tuvek::test {

struct ApiReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static ApiReply json(const QJsonObject &object, int status = 200);
    static ApiReply bytes(const QByteArray &body, const QByteArray &contentType = "application/octet-stream");
};

// What the server saw, with the path as sent (percent-encoded).
struct SeenRequest {
    RecordedRequest request;
    QString encodedPath;
};

class ScriptedApi
{
public:
    using Handler = std::function<ApiReply(const SeenRequest &)>;

    ScriptedApi();
    ~ScriptedApi();

    // Requests whose decoded path is `path`, or starts with it when it ends in "/", get the handler's reply.
    // Unknown paths answer 404.
    void on(const QString &path, Handler handler);
    // Replies to `path` (a handler's path, or any other path exactly) wait until release() (one at a time,
    // in arrival order).
    void hold(const QString &path, bool holding = true);
    void release();
    // Sends the most recent held reply (one that overtakes those held before it).
    void releaseNewest();
    int heldCount() const { return int(m_held.size()); }
    QList<SeenRequest> requestsTo(const QString &path) const;

    QUrl baseUrl() const { return m_server.baseUrl(); }
    QList<SeenRequest> requests;

private:
    TestServer m_server;
    QHash<QString, Handler> m_handlers;
    QStringList m_holding;
    std::vector<std::pair<std::unique_ptr<QHttpServerResponder>, ApiReply>> m_held;
};

// The API client at `base` (short time-outs), a fresh in-memory store and a fresh preferences file in
// `folder`. Returns the store.
MemorySecureStorage *installApi(const QUrl &base, const QTemporaryDir &folder);

// Scripted practice controller calls (resume, demo start, reset) for the home and welcome screens:
// records every call and answers with the scripted outcome, at once or when released.
class ScriptedPractice
{
public:
    struct State {
        QStringList calls;           // "resume", "resume guest", "demo timed", "reset"
        bool resumeResult = false;
        bool demoResult = false;
        std::optional<QString> error;
        std::optional<QString> errorCode;
        bool holding = false;        // outcomes wait until release()
    };

    ScriptedPractice();   // installs itself
    ~ScriptedPractice();  // returns to the real controller
    State &state() { return *m_state; }
    void release() { m_state->holding = false; }

private:
    std::shared_ptr<State> m_state;
};

// A signed-in candidate in the app-wide sign-in state.
void signIn(const QString &fullName, bool marketer, const QStringList &subjects = {});

} // namespace tuvek::test
