#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace tuvek {

struct HttpRequest {
    QByteArray method = "GET";
    QString path;                     // appended to the base address, e.g. "/app/v1/auth/me"
    QUrlQuery query;
    std::optional<QJsonObject> body;  // sent as JSON when present
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;   // case-insensitive; empty when absent
    bool hasHeader(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
};

struct HttpReply {
    int status = 0;                   // 0 when the reply carried none
    QByteArray body;                  // raw bytes as received
    QJsonValue json;                  // decoded body when it was JSON, otherwise Undefined
    QList<QPair<QByteArray, QByteArray>> headers;
    HttpRequest request;              // the request this reply answers (after interception)
};

// An HTTP client bound to one base address. Every status is delivered as a reply; only transport
// failures throw (ApiException::fromTransport). Interceptors, when set, run on every request and reply.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(QUrl baseUrl, QObject *parent = nullptr);
    ~HttpClient() override;

    QUrl baseUrl() const;
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive);
    void setDefaultHeader(const QByteArray &name, const QByteArray &value);

    QCoro::Task<HttpReply> send(HttpRequest request);
};

} // namespace tuvek
