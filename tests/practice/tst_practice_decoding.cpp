// Decoding of the catalog, practice replies, pack questions, server answers and results, with the type
// failures that must be detected.
#include "models/practice/Catalog.h"
#include "models/Decode.h"
#include "models/practice/PracticeResponse.h"
#include "models/practice/PracticeResults.h"
#include "models/practice/PracticeWire.h"
#include "models/results/PastResult.h"
#include "providers/practice/SessionFacts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace tuvek;

namespace {
// Parses a fixture into an object. A malformed fixture or a non-object document aborts the whole
// run with qFatal, so a typo cannot pass as an expected decode failure.
QJsonObject obj(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad fixture: %s", json);
    return doc.object();
}
} // namespace

// Each X_data slot declares columns and rows, and QtTest runs the matching slot once per row,
// fetching columns with QFETCH.
class TestPracticeDecoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalog_data();
    void catalog();
    void catalogFull();
    void textForm_data();
    void textForm();
    void truncatedNumbers_data();
    void truncatedNumbers();
    void response_data();
    void response();
    void packQuestions();
    void serverAnswers();
    void progressBody();
    void results_data();
    void results();
    void scoring_data();
    void scoring();
    void outOfRangeNamesTheField_data();
    void outOfRangeNamesTheField();
};

// Columns: the reply, whether CatalogMeta::fromJson must throw DecodeError, the expected subjects
// and the expected years for "Physics". Absent or null keys give empty lists. Subject entries of
// any scalar type become text, and years keep server order rather than being sorted. A wrong
// container type or element type throws.
void TestPracticeDecoding::catalog_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("subjects");
    QTest::addColumn<QList<int>>("physicsYears");

    QTest::newRow("empty reply") << QByteArray(R"({"success":true})") << false << QStringList() << QList<int>();
    QTest::newRow("null keys") << QByteArray(R"({"subjects":null,"years_by_subject":null,"practice_sets":null,"modes":null})")
                               << false << QStringList() << QList<int>();
    QTest::newRow("subjects to text") << QByteArray(R"({"subjects":[1,"Physics",2.5,true]})") << false
                                      << QStringList{"1", "Physics", "2.5", "true"} << QList<int>();
    QTest::newRow("empty year list") << QByteArray(R"({"years_by_subject":{"Physics":[]}})") << false
                                     << QStringList() << QList<int>();
    QTest::newRow("years in order") << QByteArray(R"({"years_by_subject":{"Physics":[2019,2015,2021]}})") << false
                                    << QStringList() << QList<int>{2019, 2015, 2021};
    // A real year or a year given as text is refused, not truncated or parsed.
    QTest::newRow("real year fails") << QByteArray(R"({"years_by_subject":{"Physics":[2019.5]}})") << true
                                     << QStringList() << QList<int>();
    QTest::newRow("text year fails") << QByteArray(R"({"years_by_subject":{"Physics":["2019"]}})") << true
                                     << QStringList() << QList<int>();
    // A year outside the 32-bit int range must throw rather than wrap.
    QTest::newRow("year beyond int fails") << QByteArray(R"({"years_by_subject":{"Physics":[4294969315]}})") << true
                                           << QStringList() << QList<int>();
    QTest::newRow("years not array fails") << QByteArray(R"({"years_by_subject":{"Physics":2019}})") << true
                                           << QStringList() << QList<int>();
    QTest::newRow("years map not object fails") << QByteArray(R"({"years_by_subject":[2019]})") << true
                                                << QStringList() << QList<int>();
    QTest::newRow("subjects not array fails") << QByteArray(R"({"subjects":"Physics"})") << true
                                              << QStringList() << QList<int>();
    // A null description is accepted but a number is refused, so the field is optional text, not
    // any scalar.
    QTest::newRow("set description number fails")
        << QByteArray(R"({"practice_sets":[{"id":1,"name":"A","description":5}]})") << true << QStringList() << QList<int>();
    QTest::newRow("set description null") << QByteArray(R"({"practice_sets":[{"id":1,"name":"A","description":null}]})")
                                          << false << QStringList() << QList<int>();
    QTest::newRow("set real id fails") << QByteArray(R"({"practice_sets":[{"id":1.5,"name":"A"}]})") << true
                                       << QStringList() << QList<int>();
    QTest::newRow("set without name fails") << QByteArray(R"({"practice_sets":[{"id":1}]})") << true
                                            << QStringList() << QList<int>();
    QTest::newRow("set not object fails") << QByteArray(R"({"practice_sets":[1]})") << true << QStringList() << QList<int>();
    QTest::newRow("mode key number fails") << QByteArray(R"({"modes":[{"key":1,"label":"Timed"}]})") << true
                                           << QStringList() << QList<int>();
    QTest::newRow("mode without label fails") << QByteArray(R"({"modes":[{"key":"timed"}]})") << true
                                              << QStringList() << QList<int>();
}

// Rows expected to throw stop after that check. Otherwise, "Chemistry", absent from the map, must
// give an empty year list rather than throw.
void TestPracticeDecoding::catalog()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, fails);
    QFETCH(QStringList, subjects);
    QFETCH(QList<int>, physicsYears);
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(DecodeError, CatalogMeta::fromJson(obj(json.constData())));
        return;
    }
    const CatalogMeta meta = CatalogMeta::fromJson(obj(json.constData()));
    QCOMPARE(meta.subjects, subjects);
    QCOMPARE(meta.yearsFor(u"Physics"_qs), physicsYears);
    QCOMPARE(meta.yearsFor(u"Chemistry"_qs), QList<int>());
}

// Subjects, practice sets and modes keep the order they arrive in: set 7 stays ahead of set 3.
void TestPracticeDecoding::catalogFull()
{
    const CatalogMeta meta = CatalogMeta::fromJson(obj(R"({"success":true,
        "subjects":["Use of English","Physics"],
        "years_by_subject":{"Physics":[2021,2020],"Use of English":[2019]},
        "practice_sets":[{"id":7,"name":"Set B","description":"x"},{"id":3,"name":"Set A"}],
        "modes":[{"key":"untimed","label":"Untimed"},{"key":"timed","label":"Timed"}]})"));
    QCOMPARE(meta.subjects, (QStringList{"Use of English", "Physics"}));
    QCOMPARE(meta.yearsFor(u"Use of English"_qs), QList<int>{2019});
    QCOMPARE(meta.practiceSets, (QList<PracticeSetMeta>{{7, "Set B"}, {3, "Set A"}}));
    QCOMPARE(meta.modes, (QList<PracticeMode>{{"untimed", "Untimed"}, {"timed", "Timed"}}));
}

// textOf renders any scalar as text. An integral real 2019.0 reads as "2019", 0.1 as "0.1" and
// false as "false". Null and absent give no value at all, distinct from an empty string.
void TestPracticeDecoding::textForm_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("none");
    QTest::newRow("text") << QByteArray(R"({"v":"abc"})") << u"abc"_qs << false;
    QTest::newRow("integer") << QByteArray(R"({"v":12})") << u"12"_qs << false;
    QTest::newRow("integral real reads as integer") << QByteArray(R"({"v":2019.0})") << u"2019"_qs << false;
    QTest::newRow("real") << QByteArray(R"({"v":0.1})") << u"0.1"_qs << false;
    QTest::newRow("boolean") << QByteArray(R"({"v":false})") << u"false"_qs << false;
    QTest::newRow("null") << QByteArray(R"({"v":null})") << QString() << true;
    QTest::newRow("absent") << QByteArray(R"({})") << QString() << true;
}

void TestPracticeDecoding::textForm()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    QFETCH(bool, none);
    const std::optional<QString> got = decode::textOf(obj(json.constData()).value(u"v"_qs));
    QCOMPARE(!got.has_value(), none);
    if (got)
        QCOMPARE(*got, text);
}

void TestPracticeDecoding::truncatedNumbers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<qint64>>("number");
    using ON = std::optional<qint64>;
    QTest::newRow("integer") << QByteArray(R"({"v":12})") << ON(12);
    QTest::newRow("real, towards zero") << QByteArray(R"({"v":13.9})") << ON(13);
    QTest::newRow("negative real, towards zero") << QByteArray(R"({"v":-2.5})") << ON(-2);
    QTest::newRow("too large: clamped") << QByteArray(R"({"v":1e30})") << ON(std::numeric_limits<qint64>::max());
    QTest::newRow("too small: clamped") << QByteArray(R"({"v":-1e30})") << ON(std::numeric_limits<qint64>::min());
    QTest::newRow("text") << QByteArray(R"({"v":"12"})") << ON();
    QTest::newRow("null") << QByteArray(R"({"v":null})") << ON();
    QTest::newRow("absent") << QByteArray(R"({})") << ON();
}

void TestPracticeDecoding::truncatedNumbers()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<qint64>, number);
    QCOMPARE(decode::numberTruncated(obj(json.constData()).value(u"v"_qs)), number);
}

// success is true only for the JSON boolean true; 1 or "true" read as false without throwing.
// Every other known key must have its own type, or null where nullable, or decoding throws.
// already_submitted accepts any value.
void TestPracticeDecoding::response_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("success");

    QTest::newRow("success true") << QByteArray(R"({"success":true})") << false << true;
    QTest::newRow("success 1 is false") << QByteArray(R"({"success":1})") << false << false;
    QTest::newRow("success text is false") << QByteArray(R"({"success":"true"})") << false << false;
    QTest::newRow("ignored keys of right types")
        << QByteArray(R"({"success":true,"action":"next","correct_answer":null,"explanation":"e","is_correct":false,
                          "is_guest":null,"completed_subjects":2,"total_subjects":4,"remaining_subjects":[],
                          "reveal":{"x":1},"already_submitted":"anything"})")
        << false << true;
    // is_correct and is_guest must be booleans when present; other scalars throw rather than being
    // read as truthy.
    QTest::newRow("is_correct text fails") << QByteArray(R"({"success":true,"is_correct":"yes"})") << true << false;
    QTest::newRow("is_guest number fails") << QByteArray(R"({"success":true,"is_guest":1})") << true << false;
    QTest::newRow("action number fails") << QByteArray(R"({"action":3})") << true << false;
    QTest::newRow("correct_answer number fails") << QByteArray(R"({"correct_answer":3})") << true << false;
    QTest::newRow("explanation object fails") << QByteArray(R"({"explanation":{}})") << true << false;
    QTest::newRow("completed_subjects real fails") << QByteArray(R"({"completed_subjects":2.5})") << true << false;
    QTest::newRow("total_subjects text fails") << QByteArray(R"({"total_subjects":"4"})") << true << false;
    QTest::newRow("remaining_subjects object fails") << QByteArray(R"({"remaining_subjects":{}})") << true << false;
    QTest::newRow("message number fails") << QByteArray(R"({"message":5})") << true << false;
    QTest::newRow("error bool fails") << QByteArray(R"({"error":true})") << true << false;
    QTest::newRow("session_id number fails") << QByteArray(R"({"session_id":5})") << true << false;
    QTest::newRow("session_key array fails") << QByteArray(R"({"session_key":[]})") << true << false;
}

void TestPracticeDecoding::response()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, fails);
    QFETCH(bool, success);
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(DecodeError, PracticeResponse::fromJson(obj(json.constData())));
        return;
    }
    QCOMPARE(PracticeResponse::fromJson(obj(json.constData())).success, success);
}

// Object fields are taken only when they are objects: an array pack, a text question and a null
// results all come back empty. local is taken as given, and a null session_key gives none.
void TestPracticeDecoding::packQuestions()
{
    // Objects are taken only when they are objects; texts and nulls give their values or none.
    const PracticeResponse r = PracticeResponse::fromJson(obj(R"({"success":false,"pack":[1,2],"question":"q",
        "local":{"a":1},"results":null,"message":"Nope","error":"active_session","session_id":"S1","session_key":null})"));
    QVERIFY(!r.pack);
    QVERIFY(!r.question);
    QVERIFY(!r.results);
    QVERIFY(!r.review);
    QCOMPARE(r.local, obj(R"({"a":1})"));
    QCOMPARE(r.message, u"Nope"_qs);
    QCOMPARE(r.error, u"active_session"_qs);
    QCOMPARE(r.sessionId, u"S1"_qs);
    QVERIFY(!r.sessionKey);

    // Of the seven entries only three survive: the non-object, the one with no id and the one with
    // a text id are dropped. The real id 13.9 is kept as 13. Options come back ordered by letter,
    // a null option as empty text and the number 4 as "4". An options array yields no options, and
    // explanation 5 becomes "5".
    const QJsonObject pack = obj(R"({"subject":"Physics","questions":[
        {"id":11,"question_text":"What is <b>g</b>?","options":{"B":"10","A":"9.8","C":null,"D":4},
         "correct_answer":"A","explanation":"Gravity","has_images":{"question":false}},
        "not an object",
        {"question_text":"no id"},
        {"id":"12","question_text":"text id"},
        {"id":13.9},
        {"id":14,"question_text":null,"options":["A","B"],"correct_answer":null,"explanation":5}]})");
    const QList<PackQuestion> qs = decodePackQuestions(pack);
    QCOMPARE(qs.size(), 3);
    QCOMPARE(qs[0].id, 11);
    QCOMPARE(qs[0].questionText, u"What is <b>g</b>?"_qs);
    QCOMPARE(qs[0].options, (QList<PackOption>{{"A", "9.8"}, {"B", "10"}, {"C", ""}, {"D", "4"}}));
    QCOMPARE(qs[0].correctAnswer, u"A"_qs);
    QCOMPARE(qs[0].explanation, u"Gravity"_qs);
    QCOMPARE(qs[1].id, 13); // truncated
    QCOMPARE(qs[1].questionText, QString());
    QVERIFY(qs[1].options.isEmpty());
    QVERIFY(!qs[1].correctAnswer);
    QCOMPARE(qs[2].id, 14);
    QVERIFY(qs[2].options.isEmpty());
    QCOMPARE(qs[2].explanation, u"5"_qs);

    // packSubject takes the pack's own subject and falls back to the given name only when the pack
    // has none.
    QCOMPARE(packSubject(pack, u"Chemistry"_qs), u"Physics"_qs);
    QCOMPARE(packSubject(obj(R"({"questions":[]})"), u"Chemistry"_qs), u"Chemistry"_qs);
    // questions that is an object rather than an array, or missing, gives an empty list rather
    // than throwing.
    QVERIFY(decodePackQuestions(obj(R"({"questions":{"id":1}})")).isEmpty());
    QVERIFY(decodePackQuestions(obj(R"({})")).isEmpty());
}

// Answers are keyed by question id in text. "x12" is dropped for its non-numeric key, 102 and 104
// for a null or missing letter, and 103 because its entry is not an object. 105's numeric letter
// becomes "3" with no time, so two of six entries remain.
void TestPracticeDecoding::serverAnswers()
{
    const QJsonObject local = obj(R"({"answers":{
        "101":{"letter":"B","at":"2026-01-01T00:00:00"},
        "x12":{"letter":"A"},
        "102":{"letter":null},
        "103":"C",
        "104":{"at":"t"},
        "105":{"letter":3}}})");
    QCOMPARE(decodeServerAnswers(local), (QList<ServerAnswer>{{101, "B", u"2026-01-01T00:00:00"_qs}, {105, "3", {}}}));
    // An answers array instead of an object gives an empty list.
    QVERIFY(decodeServerAnswers(obj(R"({"answers":[1]})")).isEmpty());
}

// Builds the sync body from outbox records in their given order plus the position, which holds the
// current subject, question index and completed subjects.
void TestPracticeDecoding::progressBody()
{
    const QList<OutboxRecord> records{{"S", 5, "B", "2026-12-15T05:00:00.000000"},
                                      {"S", 9, "A", "2026-12-15T05:00:01.000000"}};
    const QJsonObject body = tuvek::progressBody(u"S"_qs, records, {u"Physics"_qs, 3, {u"English"_qs}});
    QCOMPARE(body, obj(R"({"session_id":"S",
        "answers":[{"question_id":5,"answer":"B","client_answered_at":"2026-12-15T05:00:00.000000"},
                   {"question_id":9,"answer":"A","client_answered_at":"2026-12-15T05:00:01.000000"}],
        "position":{"subject":"Physics","question_index":3,"subjects_completed":["English"]}})"));
    // question_id must be written as a JSON integer, not a real, since decode::isInteger checks
    // the value's form.
    QVERIFY(decode::isInteger(body.value(u"answers"_qs).toArray()[0].toObject().value(u"question_id"_qs)));
}

// Counts must be integers from 0 to 2147483647 and scores numbers from 0 to 100. Text in a numeric
// field throws, while null is accepted for every listed key. The largest count row pins the
// inclusive upper bound.
void TestPracticeDecoding::results_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("fails");
    QTest::newRow("empty") << QByteArray("{}") << false;
    QTest::newRow("nulls") << QByteArray(R"({"per_subject":null,"total_correct":null,"mode":null,"aggregate":null,
                                             "attempted_subjects":null,"completed_subjects":null,"total_subjects":null})")
                           << false;
    QTest::newRow("ignored keys of right types")
        << QByteArray(R"({"aggregate":250.5,"attempted_subjects":[],"completed_subjects":["A"],"total_subjects":4,
                          "per_subject":[{"subject":"A","status":"done"}]})")
        << false;
    QTest::newRow("real count fails") << QByteArray(R"({"total_correct":3.5})") << true;
    QTest::newRow("count beyond int fails") << QByteArray(R"({"total_correct":4294967296})") << true;
    QTest::newRow("negative count fails") << QByteArray(R"({"total_questions":-1})") << true;
    QTest::newRow("subject count beyond int fails") << QByteArray(R"({"per_subject":[{"subject":"A","total":2147483648}]})") << true;
    // A score of 1e308 is refused by the per-subject range check before any total is summed.
    QTest::newRow("huge score fails") << QByteArray(R"({"per_subject":[{"subject":"A","total":40,"score":1e308}]})") << true;
    QTest::newRow("score over 100 fails") << QByteArray(R"({"per_subject":[{"subject":"A","total":40,"score":100.5}]})") << true;
    QTest::newRow("negative score fails") << QByteArray(R"({"per_subject":[{"subject":"A","total":40,"score":-1}]})") << true;
    QTest::newRow("largest count") << QByteArray(R"({"total_correct":2147483647,"per_subject":[{"subject":"A","score":100}]})") << false;
    QTest::newRow("text count fails") << QByteArray(R"({"total_questions":"40"})") << true;
    QTest::newRow("per_subject object fails") << QByteArray(R"({"per_subject":{}})") << true;
    QTest::newRow("per_subject element not object fails") << QByteArray(R"({"per_subject":[1]})") << true;
    QTest::newRow("subject missing fails") << QByteArray(R"({"per_subject":[{"correct":1}]})") << true;
    QTest::newRow("subject number fails") << QByteArray(R"({"per_subject":[{"subject":1}]})") << true;
    QTest::newRow("subject count real fails") << QByteArray(R"({"per_subject":[{"subject":"A","total":40.5}]})") << true;
    QTest::newRow("score text fails") << QByteArray(R"({"per_subject":[{"subject":"A","score":"50"}]})") << true;
    QTest::newRow("status number fails") << QByteArray(R"({"per_subject":[{"subject":"A","status":1}]})") << true;
    QTest::newRow("mode number fails") << QByteArray(R"({"mode":1})") << true;
    QTest::newRow("aggregate text fails") << QByteArray(R"({"aggregate":"250"})") << true;
    QTest::newRow("total_subjects real fails") << QByteArray(R"({"total_subjects":4.5})") << true;
    QTest::newRow("completed_subjects text fails") << QByteArray(R"({"completed_subjects":"A"})") << true;
}

// Rows that should decode are only required not to throw; no field is compared here.
void TestPracticeDecoding::results()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, fails);
    if (fails)
        QVERIFY_THROWS_EXCEPTION(DecodeError, PracticeResults::fromJson(obj(json.constData())));
    else
        PracticeResults::fromJson(obj(json.constData()));
}

// totalScore sums scores only of subjects whose total is above zero, and the percent is that sum
// out of 400. In the third row only B counts: 80.5 total, 80.5 / 4 = 20.125 percent. The fixed
// "/400" stays even with one subject. In the last row, 100 + 56.46 = 156.46 shows in the label
// rounded to one decimal, "156.5". A missing mode reads as "timed".
void TestPracticeDecoding::scoring_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("mode");

    QTest::newRow("no subjects") << QByteArray("{}") << 0.0 << 0.0 << u"0.0/400"_qs << u"timed"_qs;
    QTest::newRow("four of 62.25")
        << QByteArray(R"({"mode":"untimed","per_subject":[
               {"subject":"A","total":40,"score":62.25},{"subject":"B","total":40,"score":62.25},
               {"subject":"C","total":40,"score":62.25},{"subject":"D","total":40,"score":62.25}]})")
        << 249.0 << 62.25 << u"249.0/400"_qs << u"untimed"_qs;
    QTest::newRow("subject without questions not counted")
        << QByteArray(R"({"per_subject":[{"subject":"A","total":0,"score":50},{"subject":"B","total":60,"score":80.5},
                                         {"subject":"C","score":30}]})")
        << 80.5 << 20.125 << u"80.5/400"_qs << u"timed"_qs;
    QTest::newRow("integer score and rounding")
        << QByteArray(R"({"per_subject":[{"subject":"A","total":60,"score":100},{"subject":"B","total":60,"score":56.46}]})")
        << 156.46 << 39.115 << u"156.5/400"_qs << u"timed"_qs;
}

void TestPracticeDecoding::scoring()
{
    QFETCH(QByteArray, json);
    QFETCH(double, total);
    QFETCH(double, percent);
    QFETCH(QString, label);
    QFETCH(QString, mode);
    // Besides the values, the label must equal totalScoreText() followed by "/400", so the two
    // paths cannot drift apart.
    const PracticeResults r = PracticeResults::fromJson(obj(json.constData()));
    QCOMPARE(r.totalScore(), total);
    QCOMPARE(r.scorePercent(), percent);
    QCOMPARE(r.scoreLabel(), label);
    QCOMPARE(r.totalScoreText() + u"/400"_qs, label);
    QCOMPARE(r.mode, mode);
}

// A number outside its field's range is refused with the field named, never read as another number
// (4294969315 as the year 2019, two scores of 1e308 as an infinite total).
void TestPracticeDecoding::outOfRangeNamesTheField_data()
{
    // decoder picks which decoder runs; named is a substring the error message must contain.
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("named");
    QTest::newRow("catalog year") << u"catalog"_qs << QByteArray(R"({"years_by_subject":{"Physics":[2019,4294969315]}})")
                                  << u"years of \"Physics\" must be integers from -2147483648 to 2147483647, got 4294969315"_qs;
    QTest::newRow("result count") << u"results"_qs << QByteArray(R"({"total_questions":4294967336})")
                                  << u"\"total_questions\" must be an integer from 0 to 2147483647, got 4294967336"_qs;
    QTest::newRow("two scores of 1e308") << u"results"_qs
        << QByteArray(R"({"per_subject":[{"subject":"A","total":1,"score":1e308},{"subject":"B","total":1,"score":1e308}]})")
        << u"\"score\" must be a number from 0.0 to 100.0, got 1e+308"_qs;
    QTest::newRow("history count") << u"history"_qs << QByteArray(R"({"session_id":"a","total_correct":4294967296})")
                                   << u"\"total_correct\" must be an integer from 0 to 2147483647"_qs;
    // Reaches SessionFacts through a reply's local object; the message names the field and echoes
    // the raw number.
    QTest::newRow("question index") << u"facts"_qs << QByteArray(R"({"current_question_index":4294967328})")
                                    << u"\"current_question_index\" must be a number within the int range, got 4294967328"_qs;
    // Only the field name is required here, not the wording or value that follows.
    QTest::newRow("exam length") << u"facts"_qs
                                 << QByteArray(R"({"clock":{"exam_duration_minutes":4294967416,"session_started_at":"2026-03-02T09:00:00"}})")
                                 << u"\"exam_duration_minutes\""_qs;
}

// Each decoder must throw DecodeError. Returning normally reaches QFAIL, which records the case as
// failed.
void TestPracticeDecoding::outOfRangeNamesTheField()
{
    QFETCH(QString, decoder);
    QFETCH(QByteArray, json);
    QFETCH(QString, named);
    const QJsonObject o = obj(json.constData());
    try {
        if (decoder == u"catalog"_qs) {
            CatalogMeta::fromJson(o);
        } else if (decoder == u"results"_qs) {
            PracticeResults::fromJson(o);
        } else if (decoder == u"history"_qs) {
            PastResult::fromJson(o);
        } else {
            // SessionFacts::of reads a reply, so the fixture becomes its local object, next to a
            // question object that carries a subject.
            PracticeResponse reply;
            reply.question = QJsonObject{{u"subject"_qs, u"Physics"_qs}};
            reply.local = o;
            SessionFacts::of(reply);
        }
        QFAIL("decoded");
    } catch (const DecodeError &e) {
        // On a mismatch the actual message is printed, showing what was named instead.
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
    }
}

// Runs the cases under a QCoreApplication with no GUI, which plain decoding needs.
QTEST_GUILESS_MAIN(TestPracticeDecoding)
#include "tst_practice_decoding.moc"
