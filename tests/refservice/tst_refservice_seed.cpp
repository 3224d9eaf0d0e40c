// The seed data of a fresh data folder, as the results, messages, documents and marketer screens read it.
#include "RefServiceChecks.h"
#include "ServiceProcess.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTest>
#include <QUrl>

using namespace tuvek::test;

namespace {

// Parses an ISO-8601 time with milliseconds and returns it only when Qt marks it as UTC. Text that
// fails to parse, or that carries another time spec, yields an invalid QDateTime, so a single
// isValid covers both the format and the zone.
QDateTime utcTime(const QJsonValue &v)
{
    const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.timeSpec() == Qt::UTC ? t : QDateTime();
}

} // namespace

// All slots read the seed data of one fresh service started in initTestCase, using a
// seed-candidate token taken once.
class TestRefServiceSeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resultsListTheFinishedSessions();
    void inboxesPageThroughTheMessages_data();
    void inboxesPageThroughTheMessages();
    void documentsListTheSamples();
    void documentNamesAreDecodedOnce_data();
    void documentNamesAreDecodedOnce();
    void marketerStatementAddsUp();

private:
    // The access token of a log-in at `path` ("/app/v1/auth/login" or "/app/v1/marketer/login").
    QString logIn(const QString &path, const QString &phone, const QString &password);

    ServiceProcess m_service;
    QString m_candidate; // the seed candidate's access token
};

void TestRefServiceSeed::initTestCase()
{
    QVERIFY(m_service.start());
    m_candidate = logIn("/app/v1/auth/login", "08030000001", "practice123");
    QVERIFY(!m_candidate.isEmpty());
}

// Returns an empty string when the reply has no access_token; initTestCase checks for that.
QString TestRefServiceSeed::logIn(const QString &path, const QString &phone, const QString &password)
{
    return m_service.post(path, {{"phone", phone}, {"password", password}}).json.value("access_token").toString();
}

void TestRefServiceSeed::resultsListTheFinishedSessions()
{
    const HttpResult r = m_service.get("/app/v1/results", QUrlQuery{{"limit", "20"}}, ServiceProcess::bearer(m_candidate));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    const QJsonArray sessions = r.json.value("sessions").toArray();
    // At least three sessions are needed so that one of each ending kind counted below can exist.
    QVERIFY(sessions.size() >= 3);
    QDateTime previousEnd;
    int expired = 0, early = 0, onTime = 0;
    for (const auto &v : sessions) {
        const QJsonObject s = v.toObject();
        CHECK_TYPES(s, {{"session_id", "str"}, {"mode", "str"}, {"started_at", "str"}, {"ended_at", "str"},
                        {"duration_seconds", "int"}, {"submitted_early", "bool"}, {"time_expired", "bool"},
                        {"per_subject", "arr"}, {"total_correct", "int"}, {"total_questions", "int"},
                        {"aggregate", "num"}});
        const QDateTime started = utcTime(s.value("started_at")), ended = utcTime(s.value("ended_at"));
        QVERIFY2(started.isValid() && ended.isValid(), "times are ISO-8601 in UTC");
        // duration_seconds must equal the exact whole seconds between the start and end times.
        QCOMPARE(s.value("duration_seconds").toInteger(), started.secsTo(ended));
        QVERIFY2(!previousEnd.isValid() || ended <= previousEnd, "newest first");
        previousEnd = ended;
        int correct = 0, total = 0;
        double scores = 0;
        for (const auto &p : s.value("per_subject").toArray()) {
            const QJsonObject subject = p.toObject();
            CHECK_TYPES(subject, {{"subject", "str"}, {"correct", "int"}, {"total", "int"}, {"score", "num"}});
            const int c = subject.value("correct").toInt(), t = subject.value("total").toInt();
            QVERIFY(t > 0 && c <= t);
            // The score is the percentage rounded to two decimals. For example, 7 of 9 gives
            // 7777.8, which rounds to 7778 and becomes 77.78.
            QCOMPARE(subject.value("score").toDouble(), qRound64(c * 10000.0 / t) / 100.0);
            correct += c;
            total += t;
            scores += subject.value("score").toDouble();
        }
        QCOMPARE(s.value("total_correct").toInt(), correct);
        QCOMPARE(s.value("total_questions").toInt(), total);
        // aggregate is the sum of the subject scores; the 0.011 tolerance allows for rounding.
        QVERIFY(qAbs(s.value("aggregate").toDouble() - scores) < 0.011);
        if (s.value("time_expired").toBool()) {
            ++expired;
            // A timed-out session ran the full 120 minutes, i.e. 7200 seconds.
            QCOMPARE(s.value("duration_seconds").toInt(), 120 * 60);
        }
        early += s.value("submitted_early").toBool() ? 1 : 0;
        // On time means neither expired nor submitted early. Each of the three kinds must appear
        // at least once.
        onTime += !s.value("time_expired").toBool() && !s.value("submitted_early").toBool() ? 1 : 0;
    }
    QVERIFY(expired >= 1 && early >= 1 && onTime >= 1);
}

void TestRefServiceSeed::inboxesPageThroughTheMessages_data()
{
    QTest::addColumn<bool>("marketer");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("pages");
    // The candidate needs at least 35 messages over exactly 2 pages of 30; the marketer needs at
    // least 10 on a single page.
    QTest::newRow("candidate") << false << 35 << 2;
    QTest::newRow("marketer") << true << 10 << 1;
}

void TestRefServiceSeed::inboxesPageThroughTheMessages()
{
    QFETCH(bool, marketer);
    QFETCH(int, atLeast);
    QFETCH(int, pages);
    const QString token = marketer ? logIn("/app/v1/marketer/login", "08090000001", "marketer123") : m_candidate;
    const QString path = marketer ? "/app/v1/notifications/marketer-inbox" : "/app/v1/notifications/inbox";

    QList<qint64> ids;
    int untitled = 0, pageCount = 0;
    QJsonValue cursor;
    // Follows next_before_id until it is null. The cap of 10 pages stops a cursor that never ends.
    do {
        QUrlQuery query{{"limit", "30"}};
        // A default QJsonValue is Null, so the first request carries no before_id.
        if (!cursor.isNull())
            query.addQueryItem("before_id", QString::number(cursor.toInteger()));
        const HttpResult r = m_service.get(path, query, ServiceProcess::bearer(token));
        QCOMPARE(r.json.value("success"), QJsonValue(true));
        CHECK_TYPES(r.json, {{"items", "arr"}, {"next_before_id", "int|null"}});
        const QJsonArray items = r.json.value("items").toArray();
        QVERIFY(!items.isEmpty() && items.size() <= 30);
        for (const auto &v : items) {
            const QJsonObject m = v.toObject();
            CHECK_TYPES(m, {{"id", "int"}, {"title", "str|null"}, {"message", "str"}, {"sent_at", "str|null"}});
            QVERIFY(!m.value("message").toString().isEmpty());
            QVERIFY(m.value("sent_at").isNull() || utcTime(m.value("sent_at")).isValid());
            // ids holds every earlier item, so ids must fall across pages as well as within one.
            QVERIFY2(ids.isEmpty() || m.value("id").toInteger() < ids.last(), "newest first, no repeats");
            ids << m.value("id").toInteger();
            untitled += m.value("title").isNull() ? 1 : 0;
        }
        cursor = r.json.value("next_before_id");
        if (!cursor.isNull()) {
            // A non-null cursor means more messages remain, so the page must be full and the
            // cursor must equal its last id.
            QCOMPARE(items.size(), 30);
            QCOMPARE(cursor.toInteger(), ids.last());
        }
        ++pageCount;
    } while (!cursor.isNull() && pageCount < 10);
    QVERIFY2(ids.size() >= atLeast, qPrintable(QString::number(ids.size())));
    QCOMPARE(pageCount, pages);
    // At least two messages must have a null title, so a client sees that case.
    QVERIFY(untitled >= 2);
}

void TestRefServiceSeed::documentsListTheSamples()
{
    const HttpResult r = m_service.get("/app/v1/documents", {}, ServiceProcess::bearer(m_candidate));
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    int syllabus = 0, others = 0;
    QStringList names;
    for (const auto &v : r.json.value("documents").toArray()) {
        const QJsonObject d = v.toObject();
        CHECK_TYPES(d, {{"filename", "str"}, {"file_size", "int"}, {"file_size_formatted", "str"}, {"is_syllabus", "bool"}});
        const QString name = d.value("filename").toString();
        // file_size must equal the file's size on disk.
        QCOMPARE(d.value("file_size").toInteger(), QFileInfo(m_service.dataDir() + "/documents/" + name).size());
        (d.value("is_syllabus").toBool() ? syllabus : others)++;
        names << name;
    }
    QVERIFY(syllabus >= 1);
    QVERIFY(others >= 2);
    QVERIFY(names.contains("Past Questions (2019) Mathematics.pdf"));
}

void TestRefServiceSeed::documentNamesAreDecodedOnce_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file"); // served file, for status 200
    const QString pastQuestions = "Past Questions (2019) Mathematics.pdf";
    // The rows differ only in how the name is encoded. The service decodes once, so %2528 becomes
    // a literal %28 in the name, no such file exists, and the reply is 404.
    QTest::newRow("every character encoded") << "/app/v1/documents/" + QUrl::toPercentEncoding(pastQuestions) << 200
                                             << pastQuestions;
    QTest::newRow("brackets as they are")
        << QByteArray("/app/v1/documents/Past%20Questions%20(2019)%20Mathematics.pdf") << 200 << pastQuestions;
    QTest::newRow("another bracketed name")
        << QByteArray("/app/v1/documents/Study%20plan%20%288%20weeks%29.txt") << 200 << "Study plan (8 weeks).txt";
    QTest::newRow("syllabus") << "/app/v1/documents/" + QUrl::toPercentEncoding("UTME Syllabus - Mathematics.txt")
                              << 200 << "UTME Syllabus - Mathematics.txt";
    QTest::newRow("double-encoded brackets")
        << QByteArray("/app/v1/documents/Past%20Questions%20%25282019%2529%20Mathematics.pdf") << 404 << QString();
    // An encoded slash at the start leads out of the folder and is refused with 400 rather than
    // 404.
    QTest::newRow("bracketed name out of the folder")
        << QByteArray("/app/v1/documents/..%2FPast%20Questions%20%282019%29%20Mathematics.pdf") << 400 << QString();
}

void TestRefServiceSeed::documentNamesAreDecodedOnce()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QString, file);
    const HttpResult r = m_service.rawGet(target, m_candidate.toUtf8());
    QCOMPARE(r.status, status);
    if (status != 200) {
        // Refusals still carry an error string.
        QVERIFY(r.detail().value("error").isString());
        return;
    }
    QCOMPARE(r.raw, readFile(m_service.dataDir() + "/documents/" + file));
    // A served PDF must be whole, with both its header and its trailer.
    if (file.endsWith(".pdf"))
        QVERIFY(r.raw.startsWith("%PDF-") && r.raw.trimmed().endsWith("%%EOF"));
}

void TestRefServiceSeed::marketerStatementAddsUp()
{
    const QString token = logIn("/app/v1/marketer/login", "08090000001", "marketer123");
    const HttpResult r = m_service.get("/app/v1/marketer/status", {}, ServiceProcess::bearer(token));
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    const QJsonObject marketer = r.json.value("marketer").toObject();
    QCOMPARE(marketer.value("name").toString(), QStringLiteral("Bola Adeyemi"));
    const QString code = marketer.value("referral_code").toString();
    QVERIFY(!code.isEmpty());
    // The referral link must end with the marketer's own code.
    QVERIFY(marketer.value("referral_link").toString().endsWith(code));

    const QJsonObject statement = r.json.value("statement").toObject();
    const QJsonArray recent = statement.value("recent").toArray();
    // At least eight recent rows are needed for both natures to appear.
    QVERIFY(recent.size() >= 8);
    double direct = 0, indirect = 0;
    int sales = 0;
    QSet<QString> natures;
    for (const auto &v : recent) {
        const QJsonObject row = v.toObject();
        CHECK_TYPES(row, {{"product", "str"}, {"date", "str"}, {"nature", "str"}, {"amount", "num"}});
        QVERIFY(QDate::fromString(row.value("date").toString(), Qt::ISODate).isValid());
        const bool isDirect = row.value("nature").toString() == "Direct";
        (isDirect ? direct : indirect) += row.value("amount").toDouble();
        sales += isDirect ? 1 : 0;
        natures << row.value("nature").toString();
    }
    QCOMPARE(natures, (QSet<QString>{"Direct", "Indirect"}));
    QVERIFY(direct > 0 && indirect > 0);
    QCOMPARE(statement.value("direct_earned").toDouble(), direct);
    QCOMPARE(statement.value("indirect_earned").toDouble(), indirect);
    // total_earned must equal direct plus indirect, and balance must equal total_earned minus
    // total_paid.
    QCOMPARE(statement.value("total_earned").toDouble(), direct + indirect);
    QCOMPARE(statement.value("balance").toDouble(),
             statement.value("total_earned").toDouble() - statement.value("total_paid").toDouble());
    QVERIFY(statement.value("total_paid").toDouble() > 0);
    // sales_count counts only the Direct rows.
    QCOMPARE(statement.value("sales_count").toInt(), sales);
}

QTEST_GUILESS_MAIN(TestRefServiceSeed)
#include "tst_refservice_seed.moc"
