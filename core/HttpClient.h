#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tuvek {

// HTTP diagnostics: method, path, status and duration only. Never headers, bodies or query values.
Q_DECLARE_LOGGING_CATEGORY(lcHttp)

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Lets the owner of a request stop it while it runs (a download the user cancels). The request then
// fails with ApiException::fromTransport("Request cancelled: ...") and `isCancelled()` stays true.
class HttpCancel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        Q_EMIT cancelled();
    }
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

// The value of the first header called `name` (any letter case), or none.
std::optional<QByteArray> findHttpHeader(const HttpHeaders &headers, const QByteArray &name);
// Drops every header called `name` (any letter case) and appends name: value.
void replaceHttpHeader(HttpHeaders &headers, const QByteArray &name, const QByteArray &value);

struct HttpRequest {
    QByteArray method = "GET";
    QString path;                     // appended to the base address, e.g. "/app/v1/auth/me" (decoded text)
    // `path` is already percent-encoded (a path segment that may itself hold "/", "%" or brackets).
    bool pathEncoded = false;
    QUrlQuery query;
    std::optional<QJsonObject> body;  // sent as JSON when present
    HttpHeaders headers;

    // Set by the API client's request interceptor: "Authorization" holds the candidate's stored access
    // token (not a token the caller brought along). Only such requests are refreshed, retried or end the
    // sign-in on 401.
    bool usesStoredToken = false;
    // Set by the API client on the one retry after a token refresh; a retry is never refreshed again.
    bool isRetry = false;

    // Optional: told of the reply's progress (bytes received, total or -1 when unknown).
    std::function<void(qint64 received, qint64 total)> downloadProgress;
    // Optional: stops the request when cancelled.
    QPointer<HttpCancel> cancel;

    QByteArray header(const QByteArray &name) const;   // case-insensitive; empty when absent
    bool hasHeader(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
};

struct HttpReply {
    int status = 0;                   // 0 when the reply carried none
    QByteArray body;                  // raw bytes as received
    QJsonValue json;                  // decoded body when it was JSON, otherwise Undefined
    HttpHeaders headers;
    HttpRequest request;              // the request this reply answers (after interception)

    QByteArray header(const QByteArray &name) const;   // case-insensitive; empty when absent
};

// Hooks of one HttpClient: every request passes interceptRequest before it is sent, every reply passes
// interceptReply before the caller sees it (transport failures do not reach interceptReply). Either may
// throw; the exception reaches the caller of HttpClient::send.
class HttpInterceptor
{
public:
    virtual ~HttpInterceptor() = default;
    virtual QCoro::Task<HttpRequest> interceptRequest(HttpRequest request) = 0;
    virtual QCoro::Task<HttpReply> interceptReply(HttpReply reply) = 0;
};

// An HTTP client bound to one base address. Every status is delivered as a reply; only transport
// failures throw (ApiException::fromTransport). Interceptors, when set, run on every request and reply.
//
// Time-outs: the connect time-out bounds everything up to the request being on the wire (name lookup,
// TCP, TLS handshake, sending); the receive time-out bounds every wait for the next bytes of the reply.
// Transport failures are described so that connection and socket failures contain "Connection" and
// time-outs contain "timeout". A reply whose connection broke after the status arrived (a body cut
// short) is a transport failure too, never a reply with part of the body.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(QUrl baseUrl, QObject *parent = nullptr);
    ~HttpClient() override;

    QUrl baseUrl() const;
    void setBaseUrl(const QUrl &baseUrl);
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive);
    std::chrono::milliseconds connectTimeout() const;
    std::chrono::milliseconds receiveTimeout() const;
    void setDefaultHeader(const QByteArray &name, const QByteArray &value);
    // Not owned; must outlive the client or be cleared with nullptr.
    void setInterceptor(HttpInterceptor *interceptor);

    // Test hook: certificates trusted by this client in addition to the system trust store (a test server's
    // self-signed certificate). Production code never calls this.
    void addTrustedCertificatesForTesting(const QList<QSslCertificate> &certificates);

    QCoro::Task<HttpReply> send(HttpRequest request);

    // The address a request goes to: base address + path (+ query, every value fully percent-encoded).
    QUrl urlFor(const HttpRequest &request) const;

private:
    QCoro::Task<HttpReply> _transfer(HttpRequest request);

    QNetworkAccessManager *m_nam = nullptr;
    QUrl m_baseUrl;
    std::chrono::milliseconds m_connectTimeout{15000};
    std::chrono::milliseconds m_receiveTimeout{30000};
    HttpHeaders m_defaultHeaders;
    HttpInterceptor *m_interceptor = nullptr;
    QList<QSslCertificate> m_extraTrusted;
};

} // namespace tuvek
