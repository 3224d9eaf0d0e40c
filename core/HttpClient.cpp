/*
 * Sends requests to one base address through a QNetworkAccessManager and returns every HTTP status
 * as an HttpReply. send passes the request through the interceptor, then _transfer, then the reply
 * hook, checking after each wait that the client still exists. _transfer builds the network
 * request from headers, JSON body and extra certificates, then drives one timer through a connect
 * phase and a receive phase. Time-outs, cancellation and connection errors become
 * ApiException::fromTransport, described with the address stripped of query, user info and
 * fragment.
 */
#include "core/HttpClient.h"

#include "core/ApiException.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <QCoroNetworkReply>

#include <memory>

namespace tuvek {

Q_LOGGING_CATEGORY(lcHttp, "tuvek.http", QtInfoMsg)

namespace {

// A reply body is JSON when its type says so (or it names no type); any JSON value is accepted.
QJsonValue decodeJson(const QByteArray &contentType, const QByteArray &body)
{
    // Any type containing "json" counts, e.g. "application/problem+json". "text/html" yields
    // Undefined, while a reply with no type is still parsed.
    const QByteArray type = contentType.toLower();
    if (!type.isEmpty() && !type.contains("json"))
        return QJsonValue(QJsonValue::Undefined);
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error{};
    // Wrapping the body in brackets lets QJsonDocument accept a bare scalar: body "42" parses as
    // [42] and yields 42. A body of "1,2" parses as two items and is refused.
    const QJsonDocument doc = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

struct DeleteLater {
    // Deletes through the event loop, so a reply is not destroyed while one of its signals may
    // still be on the stack.
    void operator()(QObject *o) const { o->deleteLater(); }
};

// The wording matters: ApiException::fromTransport classifies by "Connection" and "timeout".
QString describeFailure(const QNetworkReply *reply, const QString &safeUrl)
{
    // The error text may hold the full address with its query. Both the final and the requested
    // address are replaced with the stripped form.
    QString detail = reply->errorString();
    detail.replace(reply->url().toString(), safeUrl);
    detail.replace(reply->request().url().toString(), safeUrl);
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        // These read as network failures in ApiException::fromTransport, TLS handshake failures
        // included.
        return QStringLiteral("Connection error (%1): %2").arg(int(reply->error())).arg(detail);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        // Holds "timeout", so fromTransport reports a timeout.
        return QStringLiteral("Socket timeout (%1) on %2").arg(int(reply->error())).arg(safeUrl);
    case QNetworkReply::OperationCanceledError:
        // Matches neither keyword, so fromTransport yields code "unknown" with this text as the
        // message.
        return QStringLiteral("Request cancelled: %1").arg(safeUrl);
    default:
        return QStringLiteral("HTTP transport error (%1): %2").arg(int(reply->error())).arg(detail);
    }
}

} // namespace

std::optional<QByteArray> findHttpHeader(const HttpHeaders &headers, const QByteArray &name)
{
    // Linear scan; when a name occurs twice, the first value wins.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return std::nullopt;
}

void replaceHttpHeader(HttpHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    // Every case variant is removed, so setting "content-type" replaces "Content-Type". The new
    // pair is appended last.
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return findHttpHeader(headers, name).value_or(QByteArray());
}

bool HttpRequest::hasHeader(const QByteArray &name) const
{
    return findHttpHeader(headers, name).has_value();
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    replaceHttpHeader(headers, name, value);
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    return findHttpHeader(headers, name).value_or(QByteArray());
}

HttpClient::HttpClient(QUrl baseUrl, QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
    , m_baseUrl(std::move(baseUrl))
{
    // Redirects are followed only within the same origin, so headers never travel to another host.
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HttpClient::~HttpClient() = default;

QUrl HttpClient::baseUrl() const
{
    return m_baseUrl;
}

void HttpClient::setBaseUrl(const QUrl &baseUrl)
{
    m_baseUrl = baseUrl;
}

void HttpClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    m_connectTimeout = connect;
    m_receiveTimeout = receive;
}

std::chrono::milliseconds HttpClient::connectTimeout() const
{
    return m_connectTimeout;
}

std::chrono::milliseconds HttpClient::receiveTimeout() const
{
    return m_receiveTimeout;
}

void HttpClient::setDefaultHeader(const QByteArray &name, const QByteArray &value)
{
    replaceHttpHeader(m_defaultHeaders, name, value);
}

void HttpClient::setInterceptor(HttpInterceptor *interceptor)
{
    m_interceptor = interceptor;
}

void HttpClient::addTrustedCertificatesForTesting(const QList<QSslCertificate> &certificates)
{
    m_extraTrusted.append(certificates);
}

QUrl HttpClient::urlFor(const HttpRequest &request) const
{
    QUrl url = m_baseUrl;
    QString basePath = url.path(QUrl::FullyDecoded);
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // An encoded path keeps escapes such as %2F. The base path is re-encoded, keeping "/", so both
    // parts are in the same form.
    if (request.pathEncoded)
        url.setPath(QString::fromLatin1(QUrl::toPercentEncoding(basePath, "/")) + request.path, QUrl::StrictMode);
    else
        url.setPath(basePath + request.path, QUrl::DecodedMode);
    if (!request.query.isEmpty()) {
        // Every name and value fully encoded: a literal "+" must not read as a space on the server.
        QByteArrayList parts;
        const auto items = request.query.queryItems(QUrl::FullyDecoded);
        for (const auto &item : items)
            parts.append(QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second));
        url.setQuery(QString::fromLatin1(parts.join('&')), QUrl::StrictMode);
    } else {
        // Any query on the base address is dropped.
        url.setQuery(QString());
    }
    return url;
}

QCoro::Task<HttpReply> HttpClient::send(HttpRequest request)
{
    // Tracks deletion of the client while a step is suspended; once that happens, no member may be
    // touched.
    QPointer<HttpClient> self(this);
    if (m_interceptor) {
        request = co_await m_interceptor->interceptRequest(std::move(request));
        if (!self)
            throw ApiException::fromTransport(QStringLiteral("Request cancelled: the client was closed"));
    }
    HttpReply reply = co_await _transfer(std::move(request));
    if (!self)
        throw ApiException::fromTransport(QStringLiteral("Request cancelled: the client was closed"));
    if (m_interceptor)
        reply = co_await m_interceptor->interceptReply(std::move(reply));
    co_return reply;
}

QCoro::Task<HttpReply> HttpClient::_transfer(HttpRequest request)
{
    request.method = request.method.toUpper();
    const QUrl url = urlFor(request);
    const QString safeUrl = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);

    QNetworkRequest qreq(url);
    // HTTP/1.1 only: every request then reports when it is on the wire, which ends the connect phase.
    qreq.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A default header yields to a request header of the same name in any letter case. Request
    // headers are then set as given.
    for (const auto &h : std::as_const(m_defaultHeaders)) {
        if (!request.hasHeader(h.first))
            qreq.setRawHeader(h.first, h.second);
    }
    for (const auto &h : std::as_const(request.headers))
        qreq.setRawHeader(h.first, h.second);
    QByteArray data;
    if (request.body) {
        data = QJsonDocument(*request.body).toJson(QJsonDocument::Compact);
        if (!request.hasHeader("Content-Type"))
            qreq.setRawHeader("Content-Type", "application/json");
    }
    if (!m_extraTrusted.isEmpty()) {
        // A per-request copy of the default configuration, so the extra certificates reach only
        // this client's requests.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(m_extraTrusted);
        qreq.setSslConfiguration(ssl);
    }

    QPointer<HttpCancel> cancel = request.cancel;
    // A request cancelled before it starts never reaches the network.
    if (cancel && cancel->isCancelled())
        throw ApiException::fromTransport(QStringLiteral("Request cancelled: %1").arg(safeUrl));

    QElapsedTimer elapsed;
    elapsed.start();
    // Only a bodiless GET uses get(). Everything else goes out with its method as given, e.g.
    // DELETE with empty data.
    QNetworkReply *raw = (request.method == "GET" && !request.body)
                             ? m_nam->get(qreq)
                             : m_nam->sendCustomRequest(qreq, request.method, data);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);

    // One timer per transfer: first the connect phase, then the receive phase, restarted on every sign
    // of progress.
    enum class Phase { Connect, Receive };
    // The phase and the time-out record are shared between the connected lambdas and this
    // coroutine, which reads them after the reply ends.
    auto phase = std::make_shared<Phase>(Phase::Connect);
    auto timedOut = std::make_shared<std::optional<Phase>>();
    // Parented to the reply, so it is deleted along with it.
    auto *timer = new QTimer(raw);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    const auto receive = m_receiveTimeout;
    timer->start(m_connectTimeout);
    // Any sign of progress ends the connect phase and restarts the timer. With the defaults, the
    // request must be on the wire within 15000 ms; after that, each read gives another 30000 ms.
    auto progress = [timer, phase, receive] {
        *phase = Phase::Receive;
        timer->start(receive);
    };
    QObject::connect(timer, &QTimer::timeout, raw, [raw, phase, timedOut] {
        *timedOut = *phase;
        raw->abort();
    });
    QObject::connect(raw, &QNetworkReply::requestSent, timer, progress);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, timer, progress);
    QObject::connect(raw, &QNetworkReply::readyRead, timer, progress);
    // A zero count carries no progress and leaves the timer as it is.
    QObject::connect(raw, &QNetworkReply::uploadProgress, timer, [progress](qint64 sent, qint64) {
        if (sent > 0)
            progress();
    });

    if (request.downloadProgress)
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, request.downloadProgress);
    if (cancel)
        QObject::connect(cancel.data(), &HttpCancel::cancelled, raw, &QNetworkReply::abort);

    if (!raw->isFinished())
        co_await raw;
    // Stopped and disconnected so that late signals cannot restart a timer whose result is already
    // being read.
    timer->stop();
    QObject::disconnect(raw, nullptr, timer, nullptr);

    const auto ms = elapsed.elapsed();
    // Checked before cancellation and errors, since the timer's abort also leaves an
    // operation-cancelled error.
    if (timedOut->has_value()) {
        const QString what = (**timedOut == Phase::Connect)
            ? QStringLiteral("Connect timeout: the server at %1 was not reached within %2 ms")
                  .arg(safeUrl)
                  .arg(m_connectTimeout.count())
            : QStringLiteral("Receive timeout: no reply data from %1 within %2 ms")
                  .arg(safeUrl)
                  .arg(m_receiveTimeout.count());
        qCWarning(lcHttp).noquote() << request.method << request.path << "failed after" << ms << "ms:" << what;
        throw ApiException::fromTransport(what);
    }

    if (cancel && cancel->isCancelled()) {
        qCDebug(lcHttp).noquote() << request.method << request.path << "cancelled after" << ms << "ms";
        throw ApiException::fromTransport(QStringLiteral("Request cancelled: %1").arg(safeUrl));
    }

    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are the connection's (refused, closed, cut off); with a status they mean the
    // body was cut short.
    const bool brokenTransfer = raw->error() != QNetworkReply::NoError && raw->error() < 100;
    // A 404 with its body reaches the caller as a reply, but a 200 whose connection closed
    // mid-body throws.
    if (!statusAttr.isValid() || brokenTransfer) {
        const QString what = describeFailure(raw, safeUrl);
        qCWarning(lcHttp).noquote() << request.method << request.path << "failed after" << ms << "ms:" << what;
        throw ApiException::fromTransport(what);
    }

    HttpReply out;
    out.status = statusAttr.toInt();
    out.body = raw->readAll();
    out.headers = raw->rawHeaderPairs();
    out.json = decodeJson(raw->header(QNetworkRequest::ContentTypeHeader).toByteArray(), out.body);
    out.request = std::move(request);
    qCDebug(lcHttp).noquote() << out.request.method << out.request.path << "->" << out.status << "in" << ms << "ms";
    co_return out;
}

} // namespace tuvek
