// The results history below the screens: decoding a session, the service's request and reply rules, the
// formats the cards use, the score trend, and the app-wide queries being dropped on sign-out.
#include "core/ApiClient.h"
#include "core/MemorySecureStorage.h"
#include "models/Decode.h"
#include "models/results/PastResult.h"
#include "models/results/ResultsFormat.h"
#include "models/results/ScoreTrend.h"
#include "providers/results/PastResultsQuery.h"
#include "services/results/ResultsService.h"
#include "support/Await.h"
#include "support/RecordedRequest.h"
#include "support/TestServer.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tuvek;
using namespace Qt::StringLiterals;

namespace {
// QJsonDocument::object() gives an empty object for invalid text or a non-object document. A typo
// in a literal therefore decodes as {} rather than failing here.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
// A minimal valid session: the id plus one Physics subject out of 10 with the given score.
// trendInTimeOrder replaces its subjects later.
QJsonObject session(const QString &id, double score = 50.0)
{
    return QJsonObject{{"session_id", id},
                       {"per_subject", QJsonArray{QJsonObject{{"subject", "Physics"}, {"total", 10}, {"score", score}}}}};
}
} // namespace

class HistoryDecodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesSessions_data();
    void decodesSessions();
    void rejectsWrongTypes_data();
    void rejectsWrongTypes();
    void derivedValues();
    void formats();
    void scoreNumbers_data();
    void scoreNumbers();
    void listRequestsTwentyAndNeedsSessions();
    void trendInTimeOrder();
    void queriesDroppedOnSignOutAndLateRepliesIgnored();
};

// A missing or null field decodes as its default: mode "timed", no date (shown as "—"), no
// duration (an invalid QVariant here), false flags and no subjects. This holds for every field in
// the "nulls" row.
void HistoryDecodingTest::decodesSessions_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("date");       // shortDate of the shown date
    QTest::addColumn<QVariant>("duration");  // none: invalid QVariant
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("early");
    QTest::addColumn<int>("subjects");
    QTest::addColumn<int>("correct");

    QTest::newRow("minimal") << QByteArray(R"({"session_id":"a"})") << "timed" << "—" << QVariant() << false << false << 0 << 0;
    QTest::newRow("nulls") << QByteArray(R"({"session_id":"a","mode":null,"started_at":null,"ended_at":null,"duration_seconds":null,"per_subject":null,"total_correct":null,"total_questions":null,"aggregate":null})")
                           << "timed" << "—" << QVariant() << false << false << 0 << 0;
    QTest::newRow("full") << QByteArray(R"({"session_id":"a","mode":"untimed","started_at":"2025-03-05T09:00:00Z","ended_at":"2025-03-05T11:00:00Z","duration_seconds":7200,"submitted_early":true,"per_subject":[{"subject":"Physics","correct":3,"total":5,"score":60}],"total_correct":3,"total_questions":5,"aggregate":240.5})")
                          << "untimed" << "Mar 5, 2025" << QVariant(qint64(7200)) << false << true << 1 << 3;
    // The shown date is the day written in the timestamp, not converted to UTC or local time.
    // 23:30Z stays Dec 31, and 00:30+01:00 stays Jan 1 even though that is Dec 31 in UTC.
    QTest::newRow("Z end date stays on the UTC day") << QByteArray(R"({"session_id":"a","ended_at":"2025-12-31T23:30:00Z"})")
                                                      << "timed" << "Dec 31, 2025" << QVariant() << false << false << 0 << 0;
    QTest::newRow("offset date stays on its own day") << QByteArray(R"({"session_id":"a","ended_at":"2026-01-01T00:30:00+01:00"})")
                                                       << "timed" << "Jan 1, 2026" << QVariant() << false << false << 0 << 0;
    // When there is no end date, the start date is shown. Fractional seconds in it are accepted.
    QTest::newRow("start date when no end") << QByteArray(R"({"session_id":"a","started_at":"2024-07-09T08:00:00.250Z"})")
                                             << "timed" << "Jul 9, 2024" << QVariant() << false << false << 0 << 0;
    QTest::newRow("unparsable date gives none") << QByteArray(R"({"session_id":"a","ended_at":"yesterday"})")
                                                 << "timed" << "—" << QVariant() << false << false << 0 << 0;
    // Only the JSON value true sets a flag. The string "true" and the number 1 leave both flags
    // false without throwing.
    QTest::newRow("flags only for literal true") << QByteArray(R"({"session_id":"a","time_expired":"true","submitted_early":1})")
                                                  << "timed" << "—" << QVariant() << false << false << 0 << 0;
    QTest::newRow("other mode kept") << QByteArray(R"({"session_id":"a","mode":"marathon","time_expired":true})")
                                      << "marathon" << "—" << QVariant() << true << false << 0 << 0;
}

// QTEST compares a value with the named column of the current row. The duration is checked for
// presence first, so a missing one is never dereferenced.
void HistoryDecodingTest::decodesSessions()
{
    QFETCH(QByteArray, input);
    const PastResult r = PastResult::fromJson(QJsonDocument::fromJson(input).object());
    QCOMPARE(r.sessionId, u"a"_s);
    QTEST(r.mode, "mode");
    QTEST(resultsformat::shortDate(r.shownDate()), "date");
    QFETCH(QVariant, duration);
    QCOMPARE(r.durationSeconds.has_value(), duration.isValid());
    if (duration.isValid())
        QCOMPARE(*r.durationSeconds, duration.toLongLong());
    QTEST(r.timeExpired, "expired");
    QTEST(r.submittedEarly, "early");
    QTEST(int(r.perSubject.size()), "subjects");
    QTEST(r.totalCorrect, "correct");
}

// Each row has exactly one field of the wrong JSON type. A null in that field decodes, as the
// "nulls" row shows, while a wrong type throws DecodeError. "duration_seconds" must be a whole
// number, so 12.5 fails.
void HistoryDecodingTest::rejectsWrongTypes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("no session id") << QByteArray(R"({})");
    QTest::newRow("numeric session id") << QByteArray(R"({"session_id":5})");
    QTest::newRow("numeric mode") << QByteArray(R"({"session_id":"a","mode":1})");
    QTest::newRow("numeric date") << QByteArray(R"({"session_id":"a","ended_at":20250305})");
    QTest::newRow("real duration") << QByteArray(R"({"session_id":"a","duration_seconds":12.5})");
    QTest::newRow("text count") << QByteArray(R"({"session_id":"a","total_correct":"3"})");
    QTest::newRow("per_subject object") << QByteArray(R"({"session_id":"a","per_subject":{}})");
    QTest::newRow("per_subject element") << QByteArray(R"({"session_id":"a","per_subject":[1]})");
    QTest::newRow("subject without name") << QByteArray(R"({"session_id":"a","per_subject":[{"total":1}]})");
    QTest::newRow("subject text score") << QByteArray(R"({"session_id":"a","per_subject":[{"subject":"P","score":"60"}]})");
    QTest::newRow("text aggregate") << QByteArray(R"({"session_id":"a","aggregate":"240"})");
}

void HistoryDecodingTest::rejectsWrongTypes()
{
    QFETCH(QByteArray, input);
    QVERIFY_THROWS_EXCEPTION(DecodeError, PastResult::fromJson(QJsonDocument::fromJson(input).object()));
}

// Four subjects at 62.25 out of 10 plus a subject whose total is 0 sum to 249.0. This shows that a
// subject with no questions is left out of the total, not counted as 90. With only such a subject,
// the total text is "0.0".
void HistoryDecodingTest::derivedValues()
{
    const PastResult r = PastResult::fromJson(json(R"({"session_id":"a","per_subject":[
        {"subject":"A","total":10,"score":62.25},{"subject":"B","total":10,"score":62.25},
        {"subject":"C","total":10,"score":62.25},{"subject":"D","total":10,"score":62.25},
        {"subject":"E","total":0,"score":90}]})"));
    QCOMPARE(r.totalScore(), 249.0);
    QCOMPARE(r.totalScoreText(), u"249.0"_s);
    QCOMPARE(r.scorePercent(), 62.25);
    const PastResult none = PastResult::fromJson(json(R"({"session_id":"b","per_subject":[{"subject":"A","total":0,"score":80}]})"));
    QCOMPARE(none.totalScoreText(), u"0.0"_s);

    // The three known mode codes get labels, and any other code such as "x" is shown as it is.
    const QList<std::pair<QString, QString>> labels{{"timed", "Timed"}, {"untimed", "Untimed (with solutions)"},
                                                    {"untimed_solution", "Untimed (no solutions)"}, {"x", "x"}};
    for (const auto &[mode, label] : labels) {
        PastResult p;
        p.mode = mode;
        QCOMPARE(p.modeLabel(), label);
    }
}

void HistoryDecodingTest::formats()
{
    // Minutes never roll over into hours: 7200 seconds is "120m 0s", and 5707 = 95 × 60 + 7 gives
    // "95m 7s".
    QCOMPARE(resultsformat::minutesAndSeconds(7200), u"120m 0s"_s);
    QCOMPARE(resultsformat::minutesAndSeconds(5707), u"95m 7s"_s);
    QCOMPARE(resultsformat::minutesAndSeconds(59), u"0m 59s"_s);
    QCOMPARE(resultsformat::oneDecimal(57.5), u"57.5"_s);
    QCOMPARE(resultsformat::shortDate(std::nullopt), u"—"_s);
}

// Subject scores show at most one decimal, whole numbers with ".0" as the total.
void HistoryDecodingTest::scoreNumbers_data()
{
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 70.0 << "70.0";
    QTest::newRow("hundred") << 100.0 << "100.0";
    QTest::newRow("one decimal") << 62.5 << "62.5";
    QTest::newRow("two thirds") << 66.66666666666667 << "66.7";
    QTest::newRow("a third") << 33.333333333333336 << "33.3";
    // 62.25 becomes 62.3, which is half rounded up. 0.1 + 0.2 is slightly above 0.3 in binary but
    // still shows "0.3". 99.96 rounds up to "100.0".
    QTest::newRow("two decimals round half up") << 62.25 << "62.3";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("rounds to the next whole") << 99.96 << "100.0";
    QTest::newRow("zero") << 0.0 << "0.0";
}

void HistoryDecodingTest::scoreNumbers()
{
    QFETCH(double, score);
    QTEST(resultsformat::scoreNumber(score), "text");
}

// The route records every request and replies with whatever body holds at that moment, so each
// assignment below sets the next reply. The list is a GET with the query "limit=20". A missing
// sessions key, an object instead of a list, or a non-object element each throw DecodeError, while
// an empty list decodes to no results.
void HistoryDecodingTest::listRequestsTwentyAndNeedsSessions()
{
    test::TestServer server;
    QList<test::RecordedRequest> seen;
    QJsonObject body;
    server.http().route("/app/v1/results", [&](const QHttpServerRequest &request) {
        seen.append(test::RecordedRequest::from(request));
        return QHttpServerResponse(body);
    });
    auto *storage = new MemorySecureStorage();
    ApiClient::Config config;
    config.baseUrl = server.baseUrl();
    config.storage = storage;
    ApiClient api(config);
    ResultsService service(&api);

    body = QJsonObject{{"success", true}, {"sessions", QJsonArray{session("s1"), session("s2")}}};
    const QList<PastResult> list = test::await(service.list());
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1).sessionId, u"s2"_s);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.at(0).method, QByteArray("GET"));
    QCOMPARE(seen.at(0).encodedQuery, u"limit=20"_s);

    body = QJsonObject{{"success", true}};
    QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.list()));
    body = QJsonObject{{"success", true}, {"sessions", QJsonObject{}}};
    QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.list()));
    body = QJsonObject{{"success", true}, {"sessions", QJsonArray{"s1"}}};
    QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.list()));
    body = QJsonObject{{"success", true}, {"sessions", QJsonArray{}}};
    QVERIFY(test::await(service.list()).isEmpty());
    delete storage;
}

// Totals are the sum of counted subjects, each session scoring total/2 in both Physics and
// Biology. The trend puts the undated "z" first, then a to e from oldest to newest, reversing the
// server's order. Session c loses Biology (total 0), giving 245/2 = 122.5. The summary lists the
// last five and the best, 300. Biology has no score for c at index 3, and e's is 268/2 = 134. An
// empty list gives an empty summary.
void HistoryDecodingTest::trendInTimeOrder()
{
    // The server lists the most recent first; one session has no date at all.
    QList<PastResult> sessions;
    const QList<std::tuple<QString, QString, double>> rows{
        {"e", "2025-03-09T10:00:00Z", 268}, {"d", "2025-03-08T10:00:00Z", 251}, {"c", "2025-03-07T10:00:00Z", 245},
        {"b", "2025-03-06T10:00:00Z", 230}, {"a", "2025-03-05T10:00:00Z", 212}, {"z", "", 300}};
    for (const auto &[id, date, total] : rows) {
        // session() builds the default subjects, which the insert replaces with the two-subject
        // array.
        QJsonObject o = session(id, total / 2);
        o.insert("per_subject", QJsonArray{QJsonObject{{"subject", "Physics"}, {"total", 10}, {"score", total / 2}},
                                           QJsonObject{{"subject", "Biology"}, {"total", id == "c"_L1 ? 0 : 10}, {"score", total / 2}}});
        if (!date.isEmpty())
            o.insert("ended_at", date);
        sessions.append(PastResult::fromJson(o));
    }
    const ScoreTrend trend = ScoreTrend::of(sessions);
    QCOMPARE(trend.totals, (QList<double>{300, 212, 230, 122.5, 251, 268})); // "c" left Biology out
    QCOMPARE(trend.summary(), u"Last 5: 212, 230, 122.5, 251, 268; best 300"_s);
    QCOMPARE(trend.subjects.size(), 2);
    QCOMPARE(trend.subjects.at(1).subject, u"Biology"_s);
    QVERIFY(!trend.subjects.at(1).scores.at(3).has_value()); // "c" did not attempt it
    QCOMPARE(*trend.subjects.at(1).scores.at(5), 134.0);
    QCOMPARE(ScoreTrend::of({}).summary(), QString());
}

void HistoryDecodingTest::queriesDroppedOnSignOutAndLateRepliesIgnored()
{
    // The fetch lambda counts its calls and reads owner when it runs, which shows which fetch
    // produced the data.
    int calls = 0;
    QString owner = u"first"_s;
    PastResultsQuery query([&]() -> QCoro::Task<QList<PastResult>> {
        ++calls;
        co_return QList<PastResult>{PastResult::fromJson(session(owner))};
    });
    // load() starts the fetch asynchronously, so QTRY spins the event loop until the state reaches
    // Data.
    query.load();
    QTRY_COMPARE(query.state(), PastResultsQuery::State::Data);
    query.load();
    QCOMPARE(calls, 1); // kept once loaded
    QCOMPARE(query.data().at(0).sessionId, u"first"_s);

    // invalidate() returns to Idle and clears the data, so the next load fetches again and sees
    // the new owner.
    query.invalidate();
    QCOMPARE(query.state(), PastResultsQuery::State::Idle);
    QVERIFY(query.data().isEmpty());
    owner = u"second"_s;
    query.load();
    QTRY_COMPARE(query.state(), PastResultsQuery::State::Data);
    QCOMPARE(query.data().at(0).sessionId, u"second"_s);

    // A reply that arrives after the query was dropped (a sign-out during the fetch) is not published.
    PastResultsQuery slow([&]() -> QCoro::Task<QList<PastResult>> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return QList<PastResult>{PastResult::fromJson(session(u"late"_s))};
    });
    // The fetch sleeps 50 ms. invalidate() runs while it is still Loading, and waiting 150 ms lets
    // the late reply arrive, which must leave the query Idle and empty.
    slow.load();
    QCOMPARE(slow.state(), PastResultsQuery::State::Loading);
    slow.invalidate();
    QTest::qWait(150);
    QCOMPARE(slow.state(), PastResultsQuery::State::Idle);
    QVERIFY(slow.data().isEmpty());
}

QTEST_GUILESS_MAIN(HistoryDecodingTest)
#include "tst_history_decoding.moc"
