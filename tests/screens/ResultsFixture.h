#pragma once

// Shared set-up of the results area's screen tests: the app's real window over a loopback server whose
// replies a test sets per path (optionally per bearer token), every request recorded, and helpers to open
// screens and reach their items.

#include "core/MemorySecureStorage.h"
#include "support/LoopbackApi.h" // waitUntil
#include "support/RecordedRequest.h"
#include "support/TestServer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace tuvek::test {

class ResultsFixture
{
public:
    ResultsFixture();
    ~ResultsFixture();

    // Every request to `path` gets `body` (with `status`); with `token`, only requests carrying
    // "Bearer <token>" do.
    void reply(const QString &path, const QJsonObject &body, int status = 200, const QString &token = {});
    QList<RecordedRequest> requestsTo(const QString &path) const;

    // The window's screen stack settles after a go().
    bool open(const QString &path);
    bool push(const QString &path);
    QObject *find(const QString &name) const;
    QVariant property(const QString &name, const char *property) const;
    void click(const QString &name);

    QQuickWindow *window() const { return m_window; }
    MemorySecureStorage *storage() const { return m_storage; }

private:
    struct Canned {
        int status = 200;
        QJsonObject body;
    };
    TestServer m_server;
    QList<RecordedRequest> m_requests;
    QHash<QString, Canned> m_replies; // key: path or path + " " + token
    MemorySecureStorage *m_storage = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

} // namespace tuvek::test
