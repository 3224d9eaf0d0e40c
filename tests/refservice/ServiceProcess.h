#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

namespace tuvek::test {

// One reply as the tests look at it.
struct HttpResult
{
    int status = 0;                                    // 0 when no HTTP reply arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray raw;
    QByteArray contentType;                            // send() only
    QJsonObject json;                                  // the body when it is a JSON object
    qint64 elapsedMs = 0;

    QJsonObject detail() const { return json.value("detail").toObject(); }
};

// The reference service started as a child process on a free loopback port, and a small HTTP client.
class ServiceProcess
{
public:
    explicit ServiceProcess(QString dataDir = {});
    ~ServiceProcess();

    bool start(const QStringList &extraArgs = {});
    void stop();
    // Ends the service at once (SIGKILL), as a crash or a power cut would.
    void kill();
    // The service's stored state as its files hold it: the snapshot (state.json) with the journal
    // (state.log, one change per line) laid over it, in the snapshot's shape.
    QJsonObject storedState() const;
    QUrl base() const { return m_base; }
    // The authorities trusted for an HTTPS service (instead of the system's); none: the system's.
    // Connections made under the former ones are not reused.
    void setCaCertificates(const QList<QSslCertificate> &certificates)
    {
        m_caCertificates = certificates;
        m_nam.clearConnectionCache();
    }
    QString dataDir() const { return m_dataDir; }

    HttpResult get(const QString &path, const QUrlQuery &query = {}, const QHash<QByteArray, QByteArray> &headers = {},
                   int timeoutMs = 10000);
    HttpResult post(const QString &path, const QJsonObject &body = {}, const QHash<QByteArray, QByteArray> &headers = {},
                    int timeoutMs = 10000);
    // Sends one request line exactly as given (no client-side path clean-up) and returns the reply.
    HttpResult rawGet(const QByteArray &target, const QByteArray &bearer);

    HttpResult control(const QJsonObject &body) { return post("/_control/faults", body); }

    // One request to any address; `headers` may replace the JSON content type of a POST.
    HttpResult send(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                    const QHash<QByteArray, QByteArray> &headers = {}, int timeoutMs = 10000);

    // Signs up a fresh candidate and returns its access token (and the refresh token in *refresh).
    QString newCandidate(const QString &phone, QString *refresh = nullptr, const QString &password = "secret-pass-1");

    static QHash<QByteArray, QByteArray> bearer(const QString &token) { return {{"Authorization", "Bearer " + token.toUtf8()}}; }

private:
    QTemporaryDir m_tmp;
    QString m_dataDir;
    QProcess m_process;
    QUrl m_base;
    QNetworkAccessManager m_nam;
    QList<QSslCertificate> m_caCertificates;
};

} // namespace tuvek::test
