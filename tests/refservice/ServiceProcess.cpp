/*
 * Runs the reference service binary as a child process and acts as a blocking HTTP client for it.
 * start launches the binary on port 0 and reads the service's base address from the first line of
 * its standard output. get and post resolve paths against that address, so start must succeed
 * before they are used. Both go through send, which waits for each reply in a nested event loop;
 * rawGet instead writes a hand-made request over a plain TCP socket. storedState rebuilds the
 * service's state from its snapshot and journal files, and the destructor stops the process.
 */
#include "ServiceProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTimer>

namespace tuvek::test {

// m_tmp is declared before m_dataDir, so the temporary directory exists when its path is used here
// as the default data directory.
ServiceProcess::ServiceProcess(QString dataDir)
    : m_dataDir(dataDir.isEmpty() ? m_tmp.path() + "/data" : std::move(dataDir))
{
    // Stderr is forwarded to the test's output, while stdout stays readable so start can take the
    // address line from it.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ServiceProcess::~ServiceProcess() { stop(); }

bool ServiceProcess::start(const QStringList &extraArgs)
{
    // Port 0 lets the service pick a free port, and the address it actually bound comes back on
    // its first output line.
    m_process.start(QStringLiteral(TUVEK_REFSERVICE_PATH),
                    QStringList{"--port", "0", "--data", m_dataDir} + extraArgs);
    if (!m_process.waitForStarted(10000))
        return false;
    QElapsedTimer t;
    t.start();
    // This polls in 200 ms steps for up to 15 s and stops early if the process exits before
    // printing a line.
    while (!m_process.canReadLine() && t.elapsed() < 15000 && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(200);
    if (!m_process.canReadLine())
        return false;
    m_base = QUrl(QString::fromUtf8(m_process.readLine()).trimmed());
    // Only an absolute http or https address counts as a successful start.
    return m_base.isValid() && (m_base.scheme() == QLatin1String("http") || m_base.scheme() == QLatin1String("https"));
}

void ServiceProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The service gets a graceful terminate and 5 s to exit before it is killed.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ServiceProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Unlike stop, there is no grace period, so the service has no chance to flush or close its
    // files.
    m_process.kill();
    m_process.waitForFinished(5000);
}

QJsonObject ServiceProcess::storedState() const
{
    // A missing snapshot starts from an empty object, and a missing journal leaves the snapshot as
    // it stands.
    QFile snapshot(m_dataDir + QStringLiteral("/state.json"));
    QJsonObject root;
    if (snapshot.open(QIODevice::ReadOnly))
        root = QJsonDocument::fromJson(snapshot.readAll()).object();
    QFile journal(m_dataDir + QStringLiteral("/state.log"));
    if (!journal.open(QIODevice::ReadOnly))
        return root;
    // Journal kinds map to snapshot keys: records kept as arrays of objects with an "id", and
    // plain key-to-value maps.
    static const QHash<QString, QString> lists{{"candidate", "candidates"}, {"marketer", "marketers"}, {"session", "sessions"}};
    static const QHash<QString, QString> maps{{"token", "tokens"}, {"guest_key", "guest_keys"}};
    const QList<QByteArray> lines = journal.readAll().split('\n');
    for (const QByteArray &bytes : lines) {
        // The empty piece after the last newline parses to an empty object whose kind is "", so it
        // matches no branch and is skipped.
        const QJsonObject line = QJsonDocument::fromJson(bytes).object();
        const QString kind = line.value("kind").toString(), key = line.value("key").toString();
        const bool put = line.value("op").toString() == QLatin1String("put");
        const QJsonObject value = line.value("value").toObject();
        if (lists.contains(kind)) {
            // Replaced in place (a record keeps its place in the list), appended when new.
            QJsonArray list = root.value(lists[kind]).toArray();
            qsizetype at = -1;
            for (qsizetype i = 0; i < list.size() && at < 0; ++i) {
                const QJsonValue id = list.at(i).toObject().value("id");
                // A numeric id is compared as decimal text, so id 7 matches the journal key "7".
                if ((id.isString() ? id.toString() : QString::number(id.toInteger())) == key)
                    at = i;
            }
            // A delete of an unknown id changes nothing, yet the array is still written back,
            // which creates an empty array if there was none.
            if (at >= 0 && put)
                list.replace(at, value);
            else if (at >= 0)
                list.removeAt(at);
            else if (put)
                list.append(value);
            root.insert(lists[kind], list);
        } else if (maps.contains(kind)) {
            QJsonObject map = root.value(maps[kind]).toObject();
            if (put)
                map.insert(key, value);
            else
                map.remove(key);
            root.insert(maps[kind], map);
        } else if (kind == QLatin1String("counters")) {
            for (auto it = value.begin(); it != value.end(); ++it)
                root.insert(it.key(), it.value());
        }
    }
    return root;
}

HttpResult ServiceProcess::send(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                                const QHash<QByteArray, QByteArray> &headers, int timeoutMs)
{
    QNetworkRequest req(url);
    req.setTransferTimeout(timeoutMs);
    req.setRawHeader("Accept", "application/json");
    // Caller headers are applied after this, so they can replace the JSON content type.
    if (verb == "POST")
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        req.setRawHeader(it.key(), it.value());
    // A non-empty list replaces the default trusted authorities for this request only.
    if (!m_caCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(m_caCertificates);
        req.setSslConfiguration(tls);
    }
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = verb == "POST" ? m_nam.post(req, body) : m_nam.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The event loop blocks until the reply finishes; the transfer timeout aborts a stalled reply,
    // which still emits finished, so the loop ends.
    loop.exec();
    HttpResult r;
    r.elapsedMs = timer.elapsed();
    // With no HTTP reply the attribute is invalid and toInt gives 0.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (reply->isOpen())
        r.raw = reply->readAll();
    // A body that is not a JSON object leaves json empty, while raw keeps the bytes.
    r.json = QJsonDocument::fromJson(r.raw).object();
    reply->deleteLater();
    return r;
}

HttpResult ServiceProcess::get(const QString &path, const QUrlQuery &query,
                               const QHash<QByteArray, QByteArray> &headers, int timeoutMs)
{
    // A path starting with "/" replaces the base's whole path when resolved.
    QUrl url = m_base.resolved(QUrl(path));
    url.setQuery(query);
    return send("GET", url, {}, headers, timeoutMs);
}

HttpResult ServiceProcess::post(const QString &path, const QJsonObject &body,
                                const QHash<QByteArray, QByteArray> &headers, int timeoutMs)
{
    return send("POST", m_base.resolved(QUrl(path)), QJsonDocument(body).toJson(QJsonDocument::Compact), headers,
                timeoutMs);
}

HttpResult ServiceProcess::rawGet(const QByteArray &target, const QByteArray &bearer)
{
    QTcpSocket socket;
    socket.connectToHost(m_base.host(), quint16(m_base.port()));
    HttpResult r;
    if (!socket.waitForConnected(5000))
        return r;
    // Connection: close asks the server to end the connection after the reply, but the read loop
    // below does not rely on that.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: " + m_base.host().toLatin1() + "\r\nAuthorization: Bearer "
                 + bearer + "\r\nConnection: close\r\n\r\n");
    // Read until the headers and Content-Length bytes of body have arrived (the server may keep the
    // connection open).
    QByteArray all;
    qsizetype split = -1;
    qsizetype length = -1;
    // length stays -1 until the header block has arrived. With the headers ending at split = 100
    // and Content-Length 20, the loop runs until 100 + 4 + 20 = 124 bytes are in. A 5 s wait with
    // no data also ends it.
    while (length < 0 || all.size() < split + 4 + length) {
        if (!socket.waitForReadyRead(5000))
            break;
        all += socket.readAll();
        split = all.indexOf("\r\n\r\n");
        if (split >= 0 && length < 0) {
            length = 0;
            for (const QByteArray &line : all.left(split).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
        }
    }
    // The status is the second space-separated token of the first line: "HTTP/1.1 404 Not Found"
    // gives 404, and a reply with no such token gives 0.
    const QList<QByteArray> statusLine = all.left(all.indexOf("\r\n")).split(' ');
    r.status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
    r.raw = split >= 0 ? all.mid(split + 4) : QByteArray();
    r.json = QJsonDocument::fromJson(r.raw).object();
    return r;
}

QString ServiceProcess::newCandidate(const QString &phone, QString *refresh, const QString &password)
{
    // Every candidate gets the same name, subjects and exam year. The returned token is empty when
    // the reply has no access_token.
    const HttpResult r = post("/app/v1/registration/complete-signup",
                              {{"full_name", "Test Candidate"}, {"phone_number", phone},
                               {"subject_combination", QJsonArray{"Use of English", "Mathematics", "Physics", "Chemistry"}},
                               {"exam_year", 2026}, {"password", password}});
    if (refresh)
        *refresh = r.json.value("refresh_token").toString();
    return r.json.value("access_token").toString();
}

} // namespace tuvek::test
