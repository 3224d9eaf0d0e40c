#include "AccountsFixture.h"

#include "core/SecureStorage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHttpServerResponse>
#include <QJsonArray>

namespace tuvek::test {

namespace {
const QStringList kPaths = {
    QStringLiteral("/app/v1/auth/login"),
    QStringLiteral("/app/v1/auth/logout"),
    QStringLiteral("/app/v1/auth/me"),
    QStringLiteral("/app/v1/auth/refresh"),
    QStringLiteral("/app/v1/registration/complete-signup"),
    QStringLiteral("/app/v1/version"),
};
} // namespace

FakeService::FakeService()
{
    for (const QString &path : kPaths) {
        server.http().route(path, [this, path](const QHttpServerRequest &request) {
            requests.append(RecordedRequest::from(request));
            const CannedReply canned = replies.value(
                path, CannedReply{404, QByteArrayLiteral("{\"success\":false,\"detail\":\"Not found.\"}")});
            return QHttpServerResponse(QByteArrayLiteral("application/json"), canned.body,
                                       QHttpServerResponse::StatusCode(canned.status));
        });
    }
}

void FakeService::reply(const QString &path, const QJsonObject &body, int status)
{
    replyRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

void FakeService::replyRaw(const QString &path, const QByteArray &body, int status)
{
    replies.insert(path, CannedReply{status, body});
}

QList<RecordedRequest> FakeService::requestsTo(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const auto &request : requests)
        if (request.path == path)
            matching.append(request);
    return matching;
}

QJsonObject candidateJson(const QString &fullName, int id)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("telegram_id"), QStringLiteral("tg-%1").arg(id)},
        {QStringLiteral("full_name"), fullName},
        {QStringLiteral("phone_number"), QStringLiteral("08012345678")},
        {QStringLiteral("subject_combination"),
         QJsonArray{QStringLiteral("Use of English"), QStringLiteral("Physics")}},
        {QStringLiteral("exam_year"), 2026},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("is_marketer"), false},
    };
}

MemorySecureStorage *installClient(const QUrl &base)
{
    static MemorySecureStorage *previous = nullptr;
    auto *storage = new MemorySecureStorage();
    SecureStorage::setInstance(storage);
    delete previous;
    previous = storage;
    ApiClient::Config config;
    config.baseUrl = base;
    config.connectTimeout = std::chrono::milliseconds(2000);
    config.receiveTimeout = std::chrono::milliseconds(4000);
    ApiClient::configureForTesting(config);
    return storage;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace tuvek::test
