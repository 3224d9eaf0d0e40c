// The reference service's state files, with the service in process: after every kind of change the
// snapshot and its journal, read afresh, hold exactly the state in memory (so a change that was answered
// survives a kill); a change costs the same bytes however large the state has grown; and guest sessions
// and keys unused for the retention time are dropped by the sweep.
#include "Seed.h"
#include "Service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace tuvek::refservice;

namespace {

class StoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Service> m_service;

    QJsonObject call(const QString &method, const QString &path, const QJsonObject &body = {},
                     const QHash<QByteArray, QByteArray> &headers = {}, const QString &query = {})
    {
        Request r;
        r.method = method;
        r.path = path;
        r.query = QUrlQuery(query);
        r.body = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        r.headers = headers;
        r.headers.insert("content-type", "application/json");
        r.headers.insert("host", "127.0.0.1");
        r.peer = QHostAddress::LocalHost;
        const QJsonObject reply = QJsonDocument::fromJson(m_service->dispatch(r).body).object();
        if (path.startsWith(QLatin1String("/_control")) && reply.value("success") != QJsonValue(true))
            qWarning() << "the control endpoint refused" << body << reply;
        return reply;
    }
    static QHash<QByteArray, QByteArray> bearer(const QString &token)
    {
        return {{"authorization", "Bearer " + token.toUtf8()}};
    }
    QString statePath() const { return m_dir.filePath(QStringLiteral("state.json")); }

    // The files read afresh (without folding them) hold what the service holds in memory.
    void filesHoldTheState(const char *step)
    {
        Store fresh;
        QString error;
        QVERIFY2(fresh.load(statePath(), &error, false), qPrintable(error));
        if (fresh.toJson() != m_service->store().toJson())
            QFAIL(qPrintable(QStringLiteral("after %1 the files differ from the state in memory").arg(step)));
    }

private Q_SLOTS:
    void init()
    {
        ServiceOptions options;
        options.dataDir = m_dir.path();
        options.demoRetentionMinutes = 60;
        m_service = std::make_unique<Service>(options);
        QString error;
        QVERIFY2(m_service->start(&error), qPrintable(error));
    }

    void cleanup()
    {
        m_service.reset();
        QFile::remove(statePath());
        QFile::remove(m_dir.filePath(QStringLiteral("state.log")));
    }

    void everyChangeReachesTheFiles()
    {
        filesHoldTheState("the start");
        QJsonObject r = call("POST", "/app/v1/registration/complete-signup",
                             {{"full_name", "A Candidate"}, {"phone_number", "08061110001"},
                              {"subject_combination", QJsonArray{"Use of English", "Mathematics", "Physics", "Chemistry"}},
                              {"exam_year", 2026}, {"password", "secret-pass-1"}});
        QString access = r.value("access_token").toString();
        QVERIFY(!access.isEmpty());
        filesHoldTheState("a sign-up");
        r = call("POST", "/app/v1/auth/login", {{"phone", "08061110001"}, {"password", "secret-pass-1"}});
        access = r.value("access_token").toString();
        const QString refresh = r.value("refresh_token").toString();
        filesHoldTheState("a log-in");
        r = call("POST", "/app/v1/auth/refresh", {{"refresh_token", refresh}});
        access = r.value("access_token").toString();
        filesHoldTheState("a refresh");

        r = call("POST", "/app/v1/practice/start", {{"mode", "timed"}, {"subject", "Use of English"},
                                                    {"question_type", "government"}, {"year", 2019}}, bearer(access));
        const QString sid = r.value("session_id").toString();
        const int qid = r.value("pack").toObject().value("questions").toArray().at(0).toObject().value("id").toInt();
        filesHoldTheState("a start");
        const QJsonObject progress{{"session_id", sid},
                                   {"answers", QJsonArray{QJsonObject{{"question_id", qid}, {"answer", "B"},
                                                                      {"client_answered_at", "2026-05-01T10:00:00.000000"}}}},
                                   {"position", QJsonObject{{"subject", "Use of English"}, {"question_index", 1},
                                                            {"subjects_completed", QJsonArray()}}}};
        QVERIFY(call("POST", "/app/v1/practice/sync", progress, bearer(access)).value("success").toBool());
        filesHoldTheState("a sync");
        QVERIFY(call("POST", "/app/v1/practice/submit", progress, bearer(access)).value("results").isObject());
        filesHoldTheState("a submission");

        r = call("POST", "/app/v1/practice/demo", {{"mode", "untimed"}});
        const QString key = r.value("session_key").toString();
        filesHoldTheState("a demo start");
        QVERIFY(call("POST", "/app/v1/practice/force-submit", {{"session_id", r.value("session_id")}},
                     {{"x-demo-session", key.toUtf8()}}).value("results").isObject());
        call("POST", "/app/v1/practice/demo", {{"mode", "timed"}}, {{"x-demo-session", key.toUtf8()}});
        filesHoldTheState("a second demo with the same key");

        r = call("POST", "/app/v1/marketer/register", {{"name", "M"}, {"phone", "08071110001"}, {"password", "secret-pass-2"},
                                                       {"referrer_phone", QString::fromLatin1(kSeedMarketerPhone)}});
        filesHoldTheState("a marketer's registration");
        call("POST", "/app/v1/marketer/login", {{"phone", "08071110001"}, {"password", "secret-pass-2"}});
        filesHoldTheState("a marketer's log-in");
        call("POST", "/app/v1/auth/logout", {}, bearer(access));
        filesHoldTheState("a log-out");
        call("POST", "/_control/faults", {{"replace_sessions", true}});
        filesHoldTheState("sessions replaced");

        // A timed demo runs out; later every guest record and the expired tokens go.
        call("POST", "/_control/faults", {{"advance_clock_seconds", 11 * 60}});
        filesHoldTheState("a demo closed by the sweep");
        call("POST", "/_control/faults", {{"advance_clock_seconds", 8 * 24 * 3600}});
        filesHoldTheState("the sweep's drops");
        QVERIFY(!m_service->store().toJson().value("sessions").toArray().isEmpty()); // the candidates' history stays

        // A restart folds the journal into the snapshot: the same state, an empty journal.
        const QJsonObject before = m_service->store().toJson();
        m_service.reset();
        Store folded;
        QString error;
        QVERIFY(folded.load(statePath(), &error));
        QCOMPARE(folded.toJson(), before);
        QCOMPARE(QFileInfo(m_dir.filePath(QStringLiteral("state.log"))).size(), 0);
    }

    // Each demo start appends about the same few hundred bytes, whether 10 or 2,000 demos were started
    // before (the whole state is never rewritten per request); the sweep then drops every one of them.
    void demoStartsCostTheSameAndAreDroppedOnceUnused()
    {
        const Store &store = m_service->store();
        const qsizetype sessionsBefore = store.sessions().size();
        int refused = 0;
        auto journalGrowth = [&]() -> qint64 {
            const qint64 before = store.journalBytes() + store.snapshotBytes();
            if (!call("POST", "/app/v1/practice/demo", {{"mode", "timed"}}).value("success").toBool())
                ++refused;
            return store.journalBytes() + store.snapshotBytes() - before;
        };
        QList<qint64> early, late;
        for (int i = 0; i < 2000; ++i) {
            const qint64 bytes = journalGrowth();
            if (i < 10)
                early.append(bytes);
            else if (i >= 1990)
                late.append(bytes);
        }
        QCOMPARE(refused, 0);
        std::sort(early.begin(), early.end());
        std::sort(late.begin(), late.end());
        // The median: now and then a request folds the journal into a new snapshot.
        QVERIFY2(late.at(5) < 3 * early.at(5) && late.at(5) < 8192,
                 qPrintable(QStringLiteral("%1 bytes per demo start at first, %2 after 2,000").arg(early.at(5)).arg(late.at(5))));
        QCOMPARE(store.sessions().size(), sessionsBefore + 2000);
        QCOMPARE(store.guestKeys().size(), 2000);

        // Within the retention time (an hour here) after their last use (the end of their 10 minutes)
        // nothing goes; after it every demo and its key is dropped.
        call("POST", "/_control/faults", {{"advance_clock_seconds", 65 * 60}});
        QCOMPARE(store.guestKeys().size(), 2000);
        QCOMPARE(store.sessions().size(), sessionsBefore + 2000);
        call("POST", "/_control/faults", {{"advance_clock_seconds", 6 * 60}});
        QCOMPARE(store.sessions().size(), sessionsBefore);
        QCOMPARE(store.guestKeys().size(), 0);
        filesHoldTheState("the drops");
    }
};

} // namespace

QTEST_GUILESS_MAIN(StoreTest)
#include "tst_refservice_store.moc"
