// The reference service's fault switches, control endpoint, restarts and pack generator.
#include "RefServiceChecks.h"
#include "ServiceProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

using namespace tuvek::test;

// Each slot starts its own service processes, so a switch left on in one slot cannot affect
// another. The only shared state is the certificate folder.
class TestRefServiceControl : public QObject
{
    Q_OBJECT

private slots:
    void faultSwitches();
    void millisecondSwitchesTakeWholeNumbers_data();
    void millisecondSwitchesTakeWholeNumbers();
    void controlRefusesOtherPeers();
    void restartKeepsAccountsAndSessions();
    void syntheticPackIsAPack();
    void servesHttpsWithTheGivenCertificate();
    void tlsFlagsAreCheckedAtStart_data();
    void tlsFlagsAreCheckedAtStart();

private:
    // Holds the run's authority, server and untrusted certificates. makeCertificates fills it on
    // its first call and later TLS slots reuse it. QTemporaryDir removes it when the test object
    // is destroyed.
    QTemporaryDir m_certs;
    bool makeCertificates();
};

void TestRefServiceControl::faultSwitches()
{
    // Seed 7 makes the service's random fault choices repeatable from the start. Each switch below
    // is set back to its off value before the next one is tried, so only one fault is active in
    // each check.
    ServiceProcess service;
    QVERIFY(service.start({"--seed", "7"}));
    const QString path = "/app/v1/version";

    // Latency: every API reply waits at least this long.
    service.control({{"latency_ms", 300}});
    // With latency_ms at 300, the measured elapsed time must be at least 300 milliseconds while
    // the reply still succeeds.
    HttpResult r = service.get(path);
    QCOMPARE(r.status, 200);
    QVERIFY(r.elapsedMs >= 300);
    service.control({{"latency_ms", 0}});

    // Dropped connection: no HTTP reply at all.
    service.control({{"drop_fraction", 1.0}});
    // With drop_fraction at 1.0 every request is dropped. The status stays 0 because no HTTP
    // status arrives, and the reply carries a network error instead.
    r = service.get(path);
    QCOMPARE(r.status, 0);
    QVERIFY(r.error != QNetworkReply::NoError);
    service.control({{"drop_fraction", 0.0}});

    // 5xx replies with the envelope's detail.
    service.control({{"error_fraction", 1.0}});
    r = service.get(path);
    // The service may pick any of 500, 502 or 503, so all three pass; the actual status is printed
    // on failure.
    QVERIFY2(r.status == 500 || r.status == 502 || r.status == 503, qPrintable(QString::number(r.status)));
    QVERIFY(r.detail().value("message").isString());
    service.control({{"error_fraction", 0.0}});

    // A stall outlasts the receiver's time-out (here the test's own, shortened one).
    service.control({{"stall_fraction", 1.0}, {"stall_ms", 3000}});
    // The 500 passed here is the client's own time-out in milliseconds, well under stall_ms 3000,
    // so the client gives up first. Either a cancel or a time-out error is accepted.
    r = service.get(path, {}, {}, 500);
    QCOMPARE(r.status, 0);
    QVERIFY(r.error == QNetworkReply::OperationCanceledError || r.error == QNetworkReply::TimeoutError);
    service.control({{"stall_fraction", 0.0}});
    // stall_ms is still 3000, but with stall_fraction at 0 no request stalls, so a plain get
    // succeeds again.
    QCOMPARE(service.get(path).status, 200);

    // Forced update, whatever version asks.
    service.control({{"force_update", true}});
    // Even a client reporting a version as high as 9.9.9 must be told force_update true while the
    // switch is on.
    QCOMPARE(service.get(path, QUrlQuery{{"current", "9.9.9"}}).json.value("force_update"), QJsonValue(true));
    service.control({{"force_update", false}});

    // Random choices repeat for the same seed.
    auto pattern = [&] {
        // Reseeding to 42 on each call restarts the random sequence, so both calls of the lambda
        // see the same 12 outcomes.
        service.control({{"seed", 42}, {"error_fraction", 0.5}});
        QString p;
        for (int i = 0; i < 12; ++i)
            p += service.get(path).status == 200 ? u'.' : u'x';
        service.control({{"error_fraction", 0.0}});
        return p;
    };
    const QString once = pattern();
    QCOMPARE(pattern(), once);
    // At error_fraction 0.5 both outcomes must appear; a pattern of all '.' or all 'x' would
    // repeat whatever the seed, and the equality above would prove nothing.
    QVERIFY(once.contains(u'.') && once.contains(u'x'));

    // The control endpoint itself is never faulted and refuses bad values without changing anything.
    service.control({{"drop_fraction", 1.0}});
    // 2.0 is outside the fraction range. The control request is still answered (400) while
    // drop_fraction is 1.0, which shows that control requests are not dropped.
    QCOMPARE(service.control({{"drop_fraction", 2.0}}).status, 400);
    QCOMPARE(service.control({{"no_such_switch", 1}}).status, 400);
    // This request mixes a valid latency with an invalid token_lifetime_seconds and is refused as
    // a whole: the read below finds latency_ms still 0.
    QCOMPARE(service.control({{"latency_ms", 100}, {"token_lifetime_seconds", 0}}).status, 400);
    QCOMPARE(service.get("/_control/faults").json.value("faults").toObject().value("latency_ms").toInt(), 0);
    // drop_fraction still holds the 1.0 set before the three refused requests.
    QCOMPARE(service.get("/_control/faults").json.value("faults").toObject().value("drop_fraction").toDouble(), 1.0);
    // After reset a plain API get succeeds, so drop_fraction is back off.
    service.control({{"reset", true}});
    QCOMPARE(service.get(path).status, 200);

    // The same switches as flags.
    ServiceProcess flagged;
    // Flags set the same switches at start-up: --error-fraction 1 fails every API reply, and
    // --force-update takes no value.
    QVERIFY(flagged.start({"--error-fraction", "1", "--force-update"}));
    // Dividing by 100 accepts any 5xx status.
    QCOMPARE(flagged.get(path).status / 100, 5);
    // The error switch is turned off over the control endpoint so that the update check can get a
    // normal reply; force_update, set by flag, stays on.
    flagged.control({{"error_fraction", 0.0}});
    QCOMPARE(flagged.get(path, QUrlQuery{{"current", "9.9.9"}}).json.value("force_update"), QJsonValue(true));
}

// byFlag false sends the value to the control endpoint, and byFlag true passes it as a start-up
// flag. accepted is true only for whole values.
void TestRefServiceControl::millisecondSwitchesTakeWholeNumbers_data()
{
    QTest::addColumn<bool>("byFlag");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("latency_ms 12.5 by request") << false << "latency_ms" << 12.5 << false;
    QTest::newRow("stall_ms 0.25 by request") << false << "stall_ms" << 0.25 << false;
    QTest::newRow("latency_ms 12.0 by request") << false << "latency_ms" << 12.0 << true;
    QTest::newRow("stall_ms 1500 by request") << false << "stall_ms" << 1500.0 << true;
    QTest::newRow("--latency-ms 12.5") << true << "latency_ms" << 12.5 << false;
    QTest::newRow("--stall-ms 99.9") << true << "stall_ms" << 99.9 << false;
    QTest::newRow("--latency-ms 12") << true << "latency_ms" << 12.0 << true;
}

void TestRefServiceControl::millisecondSwitchesTakeWholeNumbers()
{
    QFETCH(bool, byFlag);
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(bool, accepted);
    // Derives the flag from the key, e.g. latency_ms becomes --latency-ms.
    const QString flag = "--" + QString(key).replace(u'_', u'-');
    // The expected refusal text names the flag for flag rows and the key for request rows, and
    // states the range 0 to 600000.
    const QString refusal = (byFlag ? flag : key) + " must be a whole number of milliseconds from 0 to 600000.";
    auto switchNow = [&](ServiceProcess &s) {
        // Reads the switch the service reports. -1 is the fallback when the key is absent or not a
        // number, so a missing switch never matches an expected value.
        return s.get("/_control/faults").json.value("faults").toObject().value(key).toDouble(-1);
    };

    // A refused flag must make the binary exit with code 2 before it listens. It is run directly
    // on port 0 with a throwaway data folder, and stderr must contain the refusal.
    if (byFlag && !accepted) {
        QTemporaryDir dir;
        QProcess p;
        p.start(QStringLiteral(TUVEK_REFSERVICE_PATH), {"--port", "0", "--data", dir.path(), flag, QString::number(value)});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains(refusal.toUtf8()), err.constData());
        QVERIFY(p.readAllStandardOutput().isEmpty()); // it never listened
        return;
    }
    ServiceProcess service;
    // Flag rows start the service with the flag. Request rows start it with no flags and change
    // the switch afterwards.
    QVERIFY(service.start(byFlag ? QStringList{flag, QString::number(value)} : QStringList{}));
    if (byFlag) {
        // QString::number(12.0) yields "12", so the accepted flag row passes a whole number and
        // the service must report 12.
        QCOMPARE(switchNow(service), value);
        return;
    }
    // The value before the change lets the test confirm that a refused request leaves the switch
    // untouched.
    const double before = switchNow(service);
    const HttpResult r = service.control({{key, value}});
    QCOMPARE(r.status, accepted ? 200 : 400);
    if (!accepted)
        QCOMPARE(r.detail().value("message").toString(), refusal);
    QCOMPARE(switchNow(service), accepted ? value : before);
}

void TestRefServiceControl::controlRefusesOtherPeers()
{
    ServiceProcess service;
    QVERIFY(service.start({"--listen", "0.0.0.0"}));
    QCOMPARE(service.control({{"latency_ms", 0}}).status, 200); // loopback: allowed
    // Posts a body that would set drop_fraction to 1, under the given base, with the given
    // Content-Type. A non-empty host overrides the Host header.
    auto post = [&](QUrl base, const QByteArray &host, const QByteArray &type) {
        QHash<QByteArray, QByteArray> headers{{"Content-Type", type}};
        if (!host.isEmpty())
            headers.insert("Host", host);
        return service.send("POST", base.resolved(QUrl("/_control/faults")), R"({"drop_fraction": 1})", headers).status;
    };
    // From loopback, but as a page in a browser would send it: another host name, or not JSON.
    QCOMPARE(post(service.base(), "attacker.example:" + QByteArray::number(service.base().port()), "application/json"), 403);
    QCOMPARE(post(service.base(), {}, "text/plain"), 415);

    QHostAddress external;
    // Keeps the last non-loopback IPv4 address found; any such address reaches a listener on
    // 0.0.0.0.
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            external = a;
    if (!external.isNull()) {
        QUrl base = service.base();
        base.setHost(external.toString());
        QCOMPARE(post(base, {}, "application/json"), 403);
    }
    // drop_fraction is still 0, so none of the refused posts took effect. This check runs before
    // the skip, so it holds even without an external address.
    QCOMPARE(service.get("/_control/faults").json.value("faults").toObject().value("drop_fraction").toDouble(), 0.0);
    // Skipping only at the end keeps the loopback checks in force while reporting that the
    // foreign-peer case was not tried.
    if (external.isNull())
        QSKIP("no non-loopback IPv4 address: the foreign-peer case was not tried");
}

void TestRefServiceControl::restartKeepsAccountsAndSessions()
{
    QTemporaryDir dir;
    // The service's data folder lies inside the temporary folder, so all three services below
    // share it and it is removed at the end.
    const QString data = dir.path() + "/data";
    QString sid, access;
    int qid = 0;
    {
        ServiceProcess first(data);
        QVERIFY(first.start());
        // newCandidate returns the new candidate's access token. The password is searched for in
        // the saved state below.
        access = first.newCandidate("08050000001", nullptr, "kept-password-9");
        HttpResult r = first.post("/app/v1/practice/start", {{"mode", "untimed_solution"}, {"subject", "Physics"},
                                                             {"question_type", "government"}, {"year", 2019}},
                                  ServiceProcess::bearer(access));
        sid = r.json.value("session_id").toString();
        // Takes the id of the third question (index 2); the sync below answers it and sets current
        // question index 2, so both can be checked after the restart.
        qid = r.json.value("pack").toObject().value("questions").toArray().at(2).toObject().value("id").toInt();
        r = first.post("/app/v1/practice/sync", progress(sid, {answer(qid, "D", "2026-05-01T08:00:00.000")}, "Physics", 2, {}),
                       ServiceProcess::bearer(access));
        QCOMPARE(r.json.value("success"), QJsonValue(true));
        // The service is stopped before its state files are read below.
        first.stop();
    }
    // Secrets are not kept in clear (in the snapshot or the journal of changes).
    const QByteArray state = readFile(data + "/state.json") + readFile(data + "/state.log");
    // A non-empty state shows something was saved, so the two absence checks that follow cannot
    // pass on empty files.
    QVERIFY(!state.isEmpty());
    QVERIFY(!state.contains("kept-password-9"));
    QVERIFY(!state.contains(access.toUtf8()));

    ServiceProcess second(data);
    QVERIFY(second.start());
    // The first run's access token still works after the restart, so sessions survive it.
    QCOMPARE(second.get("/app/v1/auth/me", {}, ServiceProcess::bearer(access)).status, 200);
    HttpResult r = second.post("/app/v1/auth/login", {{"phone", "08050000001"}, {"password", "kept-password-9"}});
    QCOMPARE(r.status, 200);
    r = second.get("/app/v1/practice/current", {}, ServiceProcess::bearer(r.json.value("access_token").toString()));
    QCOMPARE(r.json.value("session").toObject().value("session_id").toString(), sid);
    QCOMPARE(r.json.value("local").toObject().value("current_question_index").toInt(), 2);
    QCOMPARE(r.json.value("local").toObject().value("answers").toObject().value(QString::number(qid)).toObject()
                 .value("letter").toString(), QStringLiteral("D"));
    // A fresh token issued by the second run, used to test the third start.
    const QString current = second.post("/app/v1/auth/login", {{"phone", "08050000001"}, {"password", "kept-password-9"}})
                                .json.value("access_token").toString();
    second.stop();

    // Started with --replace-sessions, tokens from before the start are "replaced".
    ServiceProcess third(data);
    // Same data folder, but started with --replace-sessions.
    QVERIFY(third.start({"--replace-sessions"}));
    r = third.get("/app/v1/auth/me", {}, ServiceProcess::bearer(current));
    // The refusal's error field must read session_replaced.
    QCOMPARE(r.detail().value("error").toString(), QStringLiteral("session_replaced"));
}

void TestRefServiceControl::syntheticPackIsAPack()
{
    // Runs the binary with --synthetic-pack 25 and the given seed and returns its standard output.
    // A failed or slow run shows up as output that does not parse or does not match in the checks
    // below.
    auto generate = [](const QString &seed) {
        QProcess p;
        p.start(QStringLiteral(TUVEK_REFSERVICE_PATH), {"--synthetic-pack", "25", "--seed", seed});
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    };
    const QByteArray out = generate("3");
    const QJsonObject pack = QJsonDocument::fromJson(out).object();
    checkPack(pack, "Synthetic", true);
    const QJsonArray questions = pack.value("questions").toArray();
    QCOMPARE(questions.size(), 25);
    for (const auto &v : questions) {
        QStringList values;
        for (const auto &o : v.toObject().value("options").toObject())
            values << o.toString();
        // Removing duplicates and still expecting 4 requires four distinct option texts in each
        // question.
        values.removeDuplicates();
        QCOMPARE(values.size(), 4);
    }
    // The same seed must give byte-identical output, and another seed must change it.
    QCOMPARE(generate("3"), out);
    QVERIFY(generate("4") != out);
}

// The run's certificates (scripts/make-test-certificates.sh), made once.
bool TestRefServiceControl::makeCertificates()
{
    // The server certificate stands for the whole set: once it exists, the script has already run
    // for this test object.
    if (QFile::exists(m_certs.filePath("server.pem")))
        return true;
    QProcess make;
    // The script's output goes straight to the test's own output, so a failing run is visible.
    make.setProcessChannelMode(QProcess::ForwardedChannels);
    make.start("bash", {qEnvironmentVariable("TUVEK_SOURCE_DIR") + "/scripts/make-test-certificates.sh", m_certs.path()});
    // Success needs the script to finish within 120 seconds, end normally and exit with 0.
    return make.waitForFinished(120000) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
}

// With --tls-cert and --tls-key the service speaks HTTPS; a client trusts it only through the run's authority.
void TestRefServiceControl::servesHttpsWithTheGivenCertificate()
{
    QVERIFY(makeCertificates());
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(m_certs.filePath("ca.pem"));
    QCOMPARE(authority.size(), 1);

    ServiceProcess service;
    QVERIFY(service.start({"--tls-cert", m_certs.filePath("server.pem"), "--tls-key", m_certs.filePath("server.key")}));
    QCOMPARE(service.base().scheme(), QStringLiteral("https"));
    // The system does not know the run's authority: the handshake fails and nothing is answered.
    HttpResult r = service.get("/static/market-sign.gif");
    // Before the authority is added, the handshake fails and no status is read.
    QCOMPARE(r.error, QNetworkReply::SslHandshakeFailedError);
    QCOMPARE(r.status, 0);
    // From here on, this ServiceProcess's client trusts the run's authority, and the same service
    // answers a log-in normally.
    service.setCaCertificates(authority);
    r = service.post("/app/v1/auth/login", {{"phone", "08030000001"}, {"password", "practice123"}});
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.status, 200);
    QVERIFY(!r.json.value("access_token").toString().isEmpty());

    // A certificate that signs itself is refused even by a client that trusts the run's authority.
    ServiceProcess untrusted;
    QVERIFY(untrusted.start({"--tls-cert", m_certs.filePath("untrusted.pem"), "--tls-key", m_certs.filePath("untrusted.key")}));
    untrusted.setCaCertificates(authority);
    r = untrusted.get("/static/market-sign.gif");
    QCOMPARE(r.error, QNetworkReply::SslHandshakeFailedError);
}

void TestRefServiceControl::tlsFlagsAreCheckedAtStart_data()
{
    QTest::addColumn<QStringList>("flags");
    // Each row is one wrong TLS setup. Bare file names are turned into paths inside the
    // certificate folder before the start.
    QTest::newRow("certificate without key") << QStringList{"--tls-cert", "server.pem"};
    QTest::newRow("key without certificate") << QStringList{"--tls-key", "server.key"};
    QTest::newRow("no such certificate") << QStringList{"--tls-cert", "missing.pem", "--tls-key", "server.key"};
    QTest::newRow("the key given as certificate") << QStringList{"--tls-cert", "server.key", "--tls-key", "server.key"};
    QTest::newRow("the certificate given as key") << QStringList{"--tls-cert", "server.pem", "--tls-key", "server.pem"};
}

void TestRefServiceControl::tlsFlagsAreCheckedAtStart()
{
    QFETCH(QStringList, flags);
    QVERIFY(makeCertificates());
    // Values not starting with -- are file names resolved inside m_certs; e.g. server.pem becomes
    // its full path there, while missing.pem names a file that does not exist.
    for (QString &flag : flags)
        if (!flag.startsWith("--"))
            flag = m_certs.filePath(flag);
    QTemporaryDir data;
    QProcess p;
    p.start(QStringLiteral(TUVEK_REFSERVICE_PATH), QStringList{"--port", "0", "--data", data.path()} + flags);
    QVERIFY(p.waitForFinished(15000));
    // Exit code 2 is the same refusal code the millisecond flag rows expect.
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardOutput().isEmpty()); // no address: nothing listens
}

QTEST_GUILESS_MAIN(TestRefServiceControl)
#include "tst_refservice_control.moc"
