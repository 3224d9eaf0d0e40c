/*
 * Tests HttpClient against local servers. These are a scripted server that answers by path, a TCP
 * listener that never replies, and a TLS QHttpServer with a throwaway certificate. Each test
 * builds a client on a base URL and sends an HttpRequest. It uses failureOf to get either the
 * ApiException the send ended with or, when given a pointer, the filled HttpReply. Together the
 * tests fix which outcomes are replies (every HTTP status) and which are failures (timeouts,
 * untrusted TLS, unreachable hosts). They also cover how URLs and headers are built and what the
 * debug log may print.
 */
#include "ScriptedServer.h"

#include "core/ApiException.h"
#include "core/HttpClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "support/ApiFailure.h"
#include "support/Await.h"

#include <QCoroTask>

using namespace std::chrono_literals;
using tuvek::ApiException;
using tuvek::HttpClient;
using tuvek::HttpReply;
using tuvek::HttpRequest;
using tuvek::test::failureOf;
using tuvek::test::ScriptedServer;

namespace {

// Only the path is set; method, body, query and headers keep HttpRequest's defaults.
HttpRequest requestTo(const QString &path)
{
    HttpRequest r;
    r.path = path;
    return r;
}

// Collects every log line while captureLog is installed, each prefixed with its category, so the
// secrets test can search one joined text.
QStringList g_logLines;
void captureLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    g_logLines.append(QString::fromLatin1(context.category) + QLatin1Char(' ') + message);
}

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyStatusIsAReply();
    void urlJoinsBasePathAndEncodesQuery();
    void timeouts_data();
    void timeouts();
    void tlsRoundTripWithTestTrustOnly();
    void diagnosticsNeverShowSecrets();
};

void HttpClientTest::everyStatusIsAReply()
{
    ScriptedServer server;
    server.handler = [](const ScriptedServer::Seen &seen) -> std::optional<ScriptedServer::Answer> {
        // The leading slash is dropped and the rest read as the status, so "/418" answers with
        // 418.
        const int status = seen.path.mid(1).toInt();
        if (status == 500)
            return ScriptedServer::Answer{500, "<html>broken</html>", "text/html"};
        return ScriptedServer::json(status, {{"status", status}});
    };
    HttpClient client(server.baseUrl());
    for (int status : {200, 201, 400, 401, 404, 418, 500, 503}) {
        HttpReply reply;
        // Every status in the loop, 4xx and 5xx included, must come back as a reply and not as a
        // failure.
        const auto failure = failureOf(client.send(requestTo(QStringLiteral("/%1").arg(status))), &reply);
        QVERIFY2(!failure, failure ? qPrintable(failure->toString()) : "");
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.request.path, QStringLiteral("/%1").arg(status));
        if (status == 500) {
            QCOMPARE(reply.body, QByteArray("<html>broken</html>"));
            QVERIFY(reply.json.isUndefined());
            QCOMPARE(reply.header("content-type"), QByteArray("text/html"));
        } else {
            QCOMPARE(reply.json.toObject().value("status").toInt(), status);
        }
    }
}

void HttpClientTest::urlJoinsBasePathAndEncodesQuery()
{
    ScriptedServer server;
    server.handler = [](const ScriptedServer::Seen &) -> std::optional<ScriptedServer::Answer> {
        return ScriptedServer::json(200, {});
    };
    QUrl base = server.baseUrl();
    // With the trailing slash, the request path is joined after "/api" without a doubled slash, as
    // the expected path below shows.
    base.setPath(QStringLiteral("/api/"));
    HttpClient client(base);
    client.setDefaultHeader("Accept", "application/json");
    // The space and '#' must reach the server as part of the path, not start a fragment.
    HttpRequest r = requestTo(QStringLiteral("/app/v1/documents/Past Questions #2.pdf"));
    // Each reserved character in the value is percent-encoded: '+' as %2B, space as %20, '&' as
    // %26, '=' as %3D, and é as its UTF-8 bytes %C3%A9.
    r.query = QUrlQuery{{"demo_session", "a+b c&d=é"}};
    r.setHeader("accept", "text/plain"); // a request header replaces the default of the same name
    QVERIFY(!failureOf(client.send(r)));
    const auto &seen = server.requests.at(0);
    QCOMPARE(seen.path, QStringLiteral("/api/app/v1/documents/Past Questions #2.pdf"));
    QCOMPARE(seen.encodedQuery, QStringLiteral("demo_session=a%2Bb%20c%26d%3D%C3%A9"));
    // The default was set as Accept and the override as accept, so header names are matched
    // without regard to case.
    QCOMPARE(seen.header("Accept"), QByteArray("text/plain"));
}

void HttpClientTest::timeouts_data()
{
    QTest::addColumn<bool>("tls");
    // With TLS the listener never answers the handshake, so the connect phase stalls; without TLS
    // the TCP connection opens and the request goes unanswered.
    QTest::newRow("connect: TLS handshake never answered") << true;
    QTest::newRow("receive: request never answered") << false;
}

void HttpClientTest::timeouts()
{
    QFETCH(bool, tls);
    QTcpServer silent; // accepts connections (kernel backlog) and never says a word
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    HttpClient client(QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(tls ? "https" : "http").arg(silent.serverPort())));
    if (tls)
        client.setTimeouts(300ms, 60s); // only the connect time-out can end this
    else
        client.setTimeouts(60s, 300ms); // only the receive time-out can end this
    QElapsedTimer elapsed;
    elapsed.start();
    const auto failure = failureOf(client.send(requestTo(QStringLiteral("/app/v1/auth/me"))));
    QVERIFY(failure);
    // A stalled connect and a stalled receive both map to the code timeout.
    QCOMPARE(failure->code(), QStringLiteral("timeout"));
    // 20 s is far below the 60 s of the other limit, so passing shows the short limit ended the
    // call.
    QVERIFY(elapsed.elapsed() < 20000);
}

void HttpClientTest::tlsRoundTripWithTestTrustOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", keyPath, "-out", certPath});
    // Key generation can be slow, hence the 60 s wait.
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile certFile(certPath), keyFile(keyPath);
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate cert(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    QVERIFY(!cert.isNull() && !key.isNull());

    // The encryption is set up before the server listens.
    QHttpServer server;
    server.sslSetup(cert, key);
    server.setMissingHandler([](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        responder.write(QJsonDocument(QJsonObject{{"success", true}, {"path", request.url().path()}}));
    });
    // Port 0 lets the system choose a free port; listen returns 0 on failure.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(port != 0);
    const QUrl base(QStringLiteral("https://127.0.0.1:%1").arg(port));

    // The system trust store alone does not know the test certificate: refused as a connection failure.
    HttpClient plain(base);
    plain.setTimeouts(5s, 5s);
    const auto refused = failureOf(plain.send(requestTo(QStringLiteral("/app/v1/version"))));
    QVERIFY(refused);
    // An untrusted certificate ends as the network code, not as a reply or an unknown failure.
    QCOMPARE(refused->code(), QStringLiteral("network"));

    HttpClient trusting(base);
    trusting.setTimeouts(5s, 5s);
    // Adds the certificate to this client only; plain above stays without it.
    trusting.addTrustedCertificatesForTesting({cert});
    HttpReply reply;
    const auto failure = failureOf(trusting.send(requestTo(QStringLiteral("/app/v1/version"))), &reply);
    QVERIFY2(!failure, failure ? qPrintable(failure->toString()) : "");
    QCOMPARE(reply.status, 200);
    // The server echoes the request path, showing the request crossed the encrypted connection
    // intact.
    QCOMPARE(reply.json.toObject().value("path").toString(), QStringLiteral("/app/v1/version"));
}

void HttpClientTest::diagnosticsNeverShowSecrets()
{
    ScriptedServer server;
    server.handler = [](const ScriptedServer::Seen &) -> std::optional<ScriptedServer::Answer> {
        // Every request gets a 401 whose error message contains the password, so response bodies
        // must stay out of the log too.
        return ScriptedServer::failure(401, "bad_credentials", "Wrong password hunter2");
    };
    QLoggingCategory::setFilterRules(QStringLiteral("tuvek.http.debug=true"));
    g_logLines.clear();
    // The previous handler is restored before any check below, so a failed check cannot leave the
    // capturing handler installed.
    const auto previous = qInstallMessageHandler(captureLog);

    HttpClient client(server.baseUrl());
    HttpRequest r = requestTo(QStringLiteral("/app/v1/auth/login"));
    r.method = "POST";
    r.body = QJsonObject{{"phone", "08031234567"}, {"password", "hunter2"}};
    r.query = QUrlQuery{{"demo_session", "sekret-guest"}};
    r.setHeader("Authorization", "Bearer secret-token-123");
    const bool sent = !failureOf(client.send(r));

    // A second client on an unreachable address makes the send fail and produces the "failed" log
    // line.
    HttpClient refused(tuvek::test::unreachableBaseUrl());
    const bool failed = failureOf(refused.send(r)).has_value();

    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(sent && failed);
    const QString all = g_logLines.join(QLatin1Char('\n'));
    // Method, path and status are logged, while the query, headers and body must not appear.
    QVERIFY2(all.contains(QLatin1String("POST /app/v1/auth/login -> 401")), qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("failed")), qPrintable(all));
    // The list includes the scheme word Bearer, so a masked token that kept its scheme would still
    // fail.
    for (const char *secret : {"secret-token-123", "hunter2", "sekret-guest", "08031234567", "Bearer"})
        QVERIFY2(!all.contains(QLatin1String(secret)), secret);
}

QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_httpclient.moc"
