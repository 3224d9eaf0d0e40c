/*
 * Serves canned JSON replies from a loopback server, points the process-wide API client at it, and
 * pumps the event loop until a condition holds. Each route handler records the request before it
 * looks up the reply, so requests answered with 404 are recorded too. Replies are read when a
 * request arrives, so reply() can change the answer between requests.
 */
#include "support/LoopbackApi.h"

#include "core/ApiClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHttpServerResponse>
#include <QJsonDocument>

namespace tuvek::test {

CannedService::CannedService(const QStringList &paths, const QByteArray &unsetBody)
{
    for (const QString &path : paths) {
        server.http().route(path, [this, path, unsetBody](const QHttpServerRequest &request) {
            requests.append(RecordedRequest::from(request));
            // The lookup uses the path the route was registered for, not the request's actual
            // path.
            const Reply canned = replies.value(path, Reply{404, unsetBody});
            return QHttpServerResponse(QByteArrayLiteral("application/json"), canned.body,
                                       QHttpServerResponse::StatusCode(canned.status));
        });
    }
}

void CannedService::reply(const QString &path, const QJsonObject &body, int status)
{
    replyRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

void CannedService::replyRaw(const QString &path, const QByteArray &body, int status)
{
    replies.insert(path, Reply{status, body});
}

QList<RecordedRequest> CannedService::requestsTo(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : requests)
        if (request.path == path)
            matching.append(request);
    return matching;
}

void pointApiAt(const QUrl &base, SecureStorage *storage, std::chrono::milliseconds connectTimeout,
                std::chrono::milliseconds receiveTimeout)
{
    // The storage pointer is passed on as given, including null.
    ApiClient::Config config;
    config.baseUrl = base;
    config.connectTimeout = connectTimeout;
    config.receiveTimeout = receiveTimeout;
    config.storage = storage;
    ApiClient::configureForTesting(config);
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // done() is checked before the deadline, so a condition that already holds returns true even
    // with a zero timeout.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents alone does not delete objects queued with deleteLater; this delivers those
        // deletions so conditions that wait on them can become true.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace tuvek::test
