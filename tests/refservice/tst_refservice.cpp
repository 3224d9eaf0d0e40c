// The reference service's accounts and practice sessions, spoken to over HTTP (the built program runs as
// a child process on a free loopback port).
#include "RefServiceChecks.h"
#include "ServiceProcess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTest>

using namespace tuvek::test;

// Qt Test runs the private slots in the order they are declared, and every slot except
// expiredTokenIsRefreshed talks to the one service in m_service. Accounts, sessions, the moved
// clock and replaced sign-ins therefore carry over from one slot to the next. That is why each
// slot registers its own phone number, and why slots after sessionPastItsTimeIsClosed and
// secondLoginReplacesTheFirst sign in afresh rather than reuse older tokens.
class TestRefService : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before any other slot. A failure here skips the whole class, so no
    // test runs without a readable bank and a started service.
    void initTestCase();
    void accountRepliesHaveTheirShapes();
    void wholeTimedSession();
    void guestDemoUsesItsKey();
    void sessionPastItsTimeIsClosed();
    void expiredTokenIsRefreshed();
    void secondLoginReplacesTheFirst();
    // QTest calls this first to build the rows, then runs the test slot of the same name once per
    // row with those columns fetched.
    void anotherOwnerCannotReachASession_data();
    void anotherOwnerCannotReachASession();
    void answerTimesAreComparedAsTimes();

private:
    // A single child process shared by all slots, so server-side state such as accounts, the
    // service clock and open sessions persists across tests. expiredTokenIsRefreshed starts its
    // own process instead.
    ServiceProcess m_service;
    // Answer key of the sample bank, looked up by question id. An empty letter marks a question
    // the service does not grade: wholeTimedSession counts only ids with a non-empty letter as
    // scored.
    BankKey m_bank;
};

void TestRefService::initTestCase()
{
    // The bank must be loaded before any test builds answers or expected scores from m_bank.key.
    m_bank = loadBank();
    QVERIFY2(!m_bank.key.isEmpty(), "the sample bank could not be read");
    QVERIFY(m_service.start());
    // Confirms the child listens on the IPv4 loopback address only.
    QCOMPARE(m_service.base().host(), QStringLiteral("127.0.0.1"));
}

void TestRefService::accountRepliesHaveTheirShapes()
{
    // Logs in with an account that already exists in the service's sample data; no sign-up
    // precedes it.
    HttpResult r = m_service.post("/app/v1/auth/login", {{"phone", "08030000001"}, {"password", "practice123"}});
    QCOMPARE(r.status, 200);
    // Each pair names a reply field and the JSON type name expected for it; "a|b" lets either type
    // pass, so "str|null" also accepts a JSON null.
    CHECK_TYPES(r.json, {{"success", "bool"}, {"access_token", "str"}, {"refresh_token", "str"}, {"user", "obj"}});
    const QJsonObject user = r.json.value("user").toObject();
    CHECK_TYPES(user, {{"id", "int"}, {"telegram_id", "str"}, {"full_name", "str"}, {"phone_number", "str|null"},
                           {"subject_combination", "arr"}, {"exam_year", "int"}, {"status", "str"}, {"is_marketer", "bool"}});
    const QString token = r.json.value("access_token").toString();

    // The access token from the login is sent as a bearer header; the same token is invalidated by
    // the logout at the end of this slot.
    r = m_service.get("/app/v1/auth/me", {}, ServiceProcess::bearer(token));
    QCOMPARE(r.status, 200);
    CHECK_TYPES(r.json, {{"success", "bool"}, {"user", "obj"}});

    // A wrong password gives 401, and the error sits in the reply's detail object with a code and
    // a message.
    r = m_service.post("/app/v1/auth/login", {{"phone", "08030000001"}, {"password", "wrong-password"}});
    QCOMPARE(r.status, 401);
    CHECK_TYPES(r.detail(), {{"error", "str"}, {"message", "str"}});

    // Sign-up: a taken phone and a bad subject list are refused with a readable detail.
    r = m_service.post("/app/v1/registration/complete-signup",
                       {{"full_name", "Someone"}, {"phone_number", "08030000001"},
                        {"subject_combination", QJsonArray{"Use of English", "Mathematics", "Physics", "Chemistry"}},
                        {"exam_year", 2026}, {"password", "secret-pass"}});
    // The phone used here belongs to the seeded account, so sign-up is refused with 409 before the
    // four-subject list matters.
    QCOMPARE(r.status, 409);
    QCOMPARE(r.detail().value("error").toString(), QStringLiteral("phone_taken"));
    // A fresh phone but only two subjects: this request fails on the subject list alone, with 400
    // and a non-empty message.
    r = m_service.post("/app/v1/registration/complete-signup",
                       {{"full_name", "Someone"}, {"phone_number", "08031111111"},
                        {"subject_combination", QJsonArray{"Use of English", "Mathematics"}},
                        {"exam_year", 2026}, {"password", "secret-pass"}});
    QCOMPARE(r.status, 400);
    QVERIFY(!r.detail().value("message").toString().isEmpty());

    // The catalog is read without any auth header.
    r = m_service.get("/app/v1/catalog/meta");
    CHECK_TYPES(r.json, {{"subjects", "arr"}, {"years_by_subject", "obj"}, {"practice_sets", "arr"}, {"modes", "arr"}});
    QCOMPARE(r.json.value("subjects").toArray().size(), 4);
    // Every year listed under any subject must be a JSON number with a whole value; 2019 passes,
    // 2019.5 does not, because its toInt() no longer equals it.
    for (const auto &v : r.json.value("years_by_subject").toObject())
        for (const auto &y : v.toArray())
            QVERIFY(y.isDouble() && y.toDouble() == double(y.toInt()));
    for (const auto &v : r.json.value("practice_sets").toArray())
        CHECK_TYPES(v.toObject(), {{"id", "int"}, {"name", "str"}, {"description", "str|null"}});
    QStringList keys;
    for (const auto &v : r.json.value("modes").toArray()) {
        CHECK_TYPES(v.toObject(), {{"key", "str"}, {"label", "str"}});
        keys << v.toObject().value("key").toString();
    }
    // Compares the mode keys in the order the service lists them, not just as a set.
    QCOMPARE(keys, (QStringList{"timed", "untimed", "untimed_solution"}));

    r = m_service.get("/app/v1/version", QUrlQuery{{"current", "1.0.0"}});
    CHECK_TYPES(r.json, {{"latest_version", "str"}, {"download_url", "str"}, {"min_supported_version", "str"},
                         {"release_notes", "str|null"}, {"force_update", "bool"}});
    QCOMPARE(r.json.value("force_update"), QJsonValue(false));
    // Reporting an older client version flips force_update to true, while the current version gets
    // false.
    QCOMPARE(m_service.get("/app/v1/version", QUrlQuery{{"current", "0.9.5"}}).json.value("force_update"), QJsonValue(true));

    // After logout the same bearer token is refused with 401, so logout ends the sign-in on the
    // server and not only in the reply.
    r = m_service.post("/app/v1/auth/logout", {}, ServiceProcess::bearer(token));
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    QCOMPARE(m_service.get("/app/v1/auth/me", {}, ServiceProcess::bearer(token)).status, 401);
}

void TestRefService::wholeTimedSession()
{
    // newCandidate registers the phone and returns a token. The login just after replaces that
    // sign-in, as secondLoginReplacesTheFirst shows, so only the login's token is used here.
    QVERIFY(!m_service.newCandidate("08040000001").isEmpty());
    const HttpResult login = m_service.post("/app/v1/auth/login", {{"phone", "08040000001"}, {"password", "secret-pass-1"}});
    QCOMPARE(login.status, 200);
    const auto auth = ServiceProcess::bearer(login.json.value("access_token").toString());

    // A timed government-paper session for 2019. The reply carries the subject order, a 120-minute
    // duration and the Use of English pack of 60 questions.
    HttpResult r = m_service.post("/app/v1/practice/start",
                                  {{"mode", "timed"}, {"subject", "Use of English"}, {"question_type", "government"},
                                   {"year", 2019}}, auth);
    QCOMPARE(r.status, 200);
    checkStartReply(r.json);
    const QString sid = r.json.value("session_id").toString();
    const QStringList order = r.json.value("local").toObject().value("subject_order").toVariant().toStringList();
    QCOMPARE(order, (QStringList{"Use of English", "Mathematics", "Physics", "Chemistry"}));
    QCOMPARE(r.json.value("question").toObject().value("exam_duration_minutes").toInt(), 120);
    // The last argument is false because timed mode does not reveal solutions, unlike the untimed
    // demo.
    checkPack(r.json.value("pack").toObject(), "Use of English", false);
    // Collects question ids per subject in pack order; later answers and expected scores are built
    // from these lists.
    QHash<QString, QList<int>> ids;
    for (const auto &v : r.json.value("pack").toObject().value("questions").toArray())
        ids["Use of English"] << v.toObject().value("id").toInt();
    QCOMPARE(ids["Use of English"].size(), 60);

    // A second start while this one is open is refused.
    r = m_service.post("/app/v1/practice/start",
                       {{"mode", "untimed"}, {"subject", "Physics"}, {"question_type", "government"}, {"year", 2019}}, auth);
    QCOMPARE(r.json.value("success"), QJsonValue(false));
    QCOMPARE(r.json.value("error").toString(), QStringLiteral("active_session"));

    // Fetches the three remaining subject packs in the session's order, 40 questions each, so ids
    // holds all four subjects.
    for (const QString &subject : order.mid(1)) {
        r = m_service.get("/app/v1/practice/pack", QUrlQuery{{"subject", subject}}, auth);
        QCOMPARE(r.json.value("success"), QJsonValue(true));
        checkPack(r.json.value("pack").toObject(), subject, false);
        for (const auto &v : r.json.value("pack").toObject().value("questions").toArray())
            ids[subject] << v.toObject().value("id").toInt();
        QCOMPARE(ids[subject].size(), 40);
    }

    // k4 and k5 are the right letters of the fourth and fifth questions. Both get wrong answers
    // now; the fourth is later corrected and the fifth stays wrong for the review checks.
    const QList<int> &eng = ids["Use of English"];
    const QString k4 = m_bank.key.value(eng[3]), k5 = m_bank.key.value(eng[4]);
    // Answer times are one second apart; the later corrections below are judged against these
    // times.
    QJsonArray first{answer(eng[0], m_bank.key.value(eng[0]), "2026-05-01T10:00:01.000"),
                     answer(eng[1], m_bank.key.value(eng[1]), "2026-05-01T10:00:02.000"),
                     answer(eng[2], m_bank.key.value(eng[2]), "2026-05-01T10:00:03.000"),
                     answer(eng[3], wrongLetter(k4), "2026-05-01T10:00:04.000"),
                     answer(eng[4], wrongLetter(k5), "2026-05-01T10:00:05.000")};
    // The arguments are the session id, the answers, the current subject and question index, and
    // the subjects already finished. Passing Use of English in that last list later drops
    // remaining_subjects from 4 to 3.
    const QJsonObject sync1 = progress(sid, first, "Use of English", 4, {});
    r = m_service.post("/app/v1/practice/sync", sync1, auth);
    CHECK_TYPES(r.json, {{"success", "bool"}, {"session_id", "str"}, {"completed_subjects", "int|null"},
                         {"total_subjects", "int|null"}, {"remaining_subjects", "arr|null"}});
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    QCOMPARE(r.json.value("changes").toInt(), 6); // five answers and the position

    // The same sync again changes nothing, not even the saved state (snapshot and journal).
    const QByteArray saved = readFile(m_service.dataDir() + "/state.json") + readFile(m_service.dataDir() + "/state.log");
    r = m_service.post("/app/v1/practice/sync", sync1, auth);
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    QCOMPARE(r.json.value("changes").toInt(), 0);
    QCOMPARE(readFile(m_service.dataDir() + "/state.json") + readFile(m_service.dataDir() + "/state.log"), saved);

    // An older answer time loses; a later one wins.
    r = m_service.post("/app/v1/practice/sync",
                       progress(sid, {answer(eng[3], k4, "2026-05-01T10:00:00.500")}, "Use of English", 4, {}), auth);
    QCOMPARE(r.json.value("changes").toInt(), 0);
    // Three changes: the fourth English answer replaced by its later right letter, a new
    // Mathematics answer, and the move to Mathematics at index 0.
    r = m_service.post("/app/v1/practice/sync",
                       progress(sid, {answer(eng[3], k4, "2026-05-01T10:01:00.000"),
                                      answer(ids["Mathematics"][0], m_bank.key.value(ids["Mathematics"][0]), "2026-05-01T10:02:00.000")},
                                "Mathematics", 0, {"Use of English"}), auth);
    QCOMPARE(r.json.value("changes").toInt(), 3);
    QCOMPARE(r.json.value("remaining_subjects").toArray().size(), 3);

    r = m_service.get("/app/v1/practice/current", {}, auth);
    CHECK_TYPES(r.json, {{"success", "bool"}, {"session", "obj"}, {"question", "obj"}, {"pack", "obj"}, {"local", "obj"}});
    const QJsonObject session = r.json.value("session").toObject();
    CHECK_TYPES(session, {{"session_id", "str"}, {"is_completed", "bool"}, {"subject", "str"},
                          {"question_number", "int"}, {"total_questions", "int"}, {"mode", "str"}});
    QCOMPARE(session.value("subject").toString(), QStringLiteral("Mathematics"));
    const QJsonObject known = r.json.value("local").toObject().value("answers").toObject();
    // Six answers are held: five in Use of English and one in Mathematics. The fourth English
    // answer now has the corrected letter.
    QCOMPARE(known.size(), 6);
    QCOMPARE(known.value(QString::number(eng[3])).toObject().value("letter").toString(), k4);
    CHECK_TYPES(known.value(QString::number(eng[3])).toObject(), {{"letter", "str"}, {"at", "str"}});

    // Submits at the last Chemistry question with every subject marked finished.
    r = m_service.post("/app/v1/practice/submit", progress(sid, {}, "Chemistry", 39, order), auth);
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    const QJsonObject results = r.json.value("results").toObject();
    CHECK_TYPES(results, {{"per_subject", "arr"}, {"total_correct", "int"}, {"total_incorrect", "int"},
                          {"total_unanswered", "int"}, {"total_questions", "int"}, {"mode", "str"},
                          {"attempted_subjects", "arr|null"}, {"completed_subjects", "arr|null"},
                          {"aggregate", "num|null"}, {"total_subjects", "int|null"}});
    // Five correct answers: the first three English answers, the corrected fourth, and the first
    // Mathematics answer. The only incorrect one is the fifth English answer.
    QCOMPARE(results.value("total_correct").toInt(), 5);
    QCOMPARE(results.value("total_incorrect").toInt(), 1);
    int graded = 0;
    double total = 0;
    const QJsonArray per = results.value("per_subject").toArray();
    QCOMPARE(per.size(), 4);
    for (int i = 0; i < per.size(); ++i) {
        const QJsonObject s = per.at(i).toObject();
        CHECK_TYPES(s, {{"subject", "str"}, {"correct", "int"}, {"incorrect", "int"}, {"unanswered", "int"},
                        {"total", "int"}, {"score", "num"}, {"status", "str|null"}});
        const QString subject = s.value("subject").toString();
        // A subject's total counts only questions with a non-empty key letter, matching how the
        // service grades.
        int scored = 0;
        for (int id : ids[subject])
            scored += m_bank.key.value(id).isEmpty() ? 0 : 1;
        QCOMPARE(s.value("total").toInt(), scored);
        const int correct = subject == "Use of English" ? 4 : subject == "Mathematics" ? 1 : 0;
        QCOMPARE(s.value("correct").toInt(), correct);
        // Score is a percentage rounded to two decimals. For example, 4 correct of 60 gives 4 ×
        // 10000 / 60 = 666.67, rounded to 667, then 6.67; 1 of 40 gives 250, so 2.5.
        QCOMPARE(s.value("score").toDouble(), qRound64(correct * 10000.0 / scored) / 100.0);
        QVERIFY(s.value("score").toDouble() <= 100.0);
        graded += scored;
        total += s.value("score").toDouble();
    }
    QCOMPARE(results.value("total_questions").toInt(), graded);
    // Four subjects each capped at 100 bound the summed scores at 400.
    QVERIFY(total <= 400.0);

    r = m_service.get("/app/v1/practice/review", {}, auth);
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    const QJsonObject review = r.json.value("review").toObject();
    CHECK_TYPES(review, {{"to_review_list", "arr"}, {"total_incorrect", "int"}, {"total_unanswered", "int"}});
    QCOMPARE(review.value("total_incorrect").toInt(), 1);
    // Every graded question except the six answered ones counts as unanswered.
    QCOMPARE(review.value("total_unanswered").toInt(), graded - 6);
    // The first review entry is the one wrong answer, shown with the letter given and the key's
    // letter.
    const QJsonObject missed = review.value("to_review_list").toArray().first().toObject();
    CHECK_TYPES(missed, {{"subject", "str"}, {"question_text", "str"}, {"user_answer", "str"}, {"correct_answer", "str"},
                         {"explanation", "str"}, {"status", "str"}});
    QCOMPARE(missed.value("status").toString(), QStringLiteral("missed"));
    QCOMPARE(missed.value("user_answer").toString(), wrongLetter(k5));
    QCOMPARE(missed.value("correct_answer").toString(), k5);

    r = m_service.get("/app/v1/results", QUrlQuery{{"limit", "20"}}, auth);
    CHECK_TYPES(r.json, {{"success", "bool"}, {"sessions", "arr"}});
    // This candidate has finished exactly one session, so the history holds only it.
    QCOMPARE(r.json.value("sessions").toArray().size(), 1);
    const QJsonObject past = r.json.value("sessions").toArray().first().toObject();
    CHECK_TYPES(past, {{"session_id", "str"}, {"mode", "str|null"}, {"started_at", "str|null"}, {"ended_at", "str|null"},
                       {"duration_seconds", "int|null"}, {"submitted_early", "bool"}, {"time_expired", "bool"},
                       {"per_subject", "arr"}, {"total_correct", "int"}, {"total_questions", "int"},
                       {"aggregate", "num|null"}});
    QCOMPARE(past.value("session_id").toString(), sid);
    QCOMPARE(past.value("submitted_early"), QJsonValue(false));
    for (const auto &v : past.value("per_subject").toArray())
        CHECK_TYPES(v.toObject(), {{"subject", "str"}, {"correct", "int"}, {"total", "int"}, {"score", "num"}});

    // The session is closed: syncs now say so, and no session is current.
    r = m_service.post("/app/v1/practice/sync", progress(sid, {}, "Chemistry", 0, order), auth);
    QCOMPARE(r.json.value("error").toString(), QStringLiteral("session_completed"));
    QCOMPARE(m_service.get("/app/v1/practice/current", {}, auth).json.value("success"), QJsonValue(false));
}

void TestRefService::guestDemoUsesItsKey()
{
    // No token is sent: the demo creates a guest identity and returns a session_key for it. The
    // key goes in the X-Demo-Session header on POST and in the demo_session query item on GET.
    HttpResult r = m_service.post("/app/v1/practice/demo", {{"mode", "untimed"}});
    checkStartReply(r.json);
    CHECK_TYPES(r.json, {{"session_key", "str"}});
    const QString key = r.json.value("session_key").toString();
    const QString sid = r.json.value("session_id").toString();
    QVERIFY(!key.isEmpty());
    QCOMPARE(r.json.value("question").toObject().value("subject").toString(), QStringLiteral("Use of English"));
    checkPack(r.json.value("pack").toObject(), "Use of English", true); // "untimed" reveals solutions
    QVERIFY(r.json.value("pack").toObject().value("questions").toArray().size() >= 10);
    const int firstId = r.json.value("pack").toObject().value("questions").toArray().first().toObject().value("id").toInt();

    // Reusing the key while its demo is open gives HTTP 200 but success false with active_session,
    // and a message string.
    r = m_service.post("/app/v1/practice/demo", {{"mode", "timed"}}, {{"X-Demo-Session", key.toUtf8()}});
    QCOMPARE(r.status, 200);
    QCOMPARE(r.json.value("success"), QJsonValue(false));
    QCOMPARE(r.json.value("error").toString(), QStringLiteral("active_session"));
    QVERIFY(r.json.value("message").isString());

    // The guest sync is authorised by the key header alone; the letter is not checked against the
    // bank here.
    r = m_service.post("/app/v1/practice/sync",
                       progress(sid, {answer(firstId, "C", "2026-05-01T09:00:00.000")}, "Use of English", 1, {}),
                       {{"X-Demo-Session", key.toUtf8()}});
    QCOMPARE(r.json.value("success"), QJsonValue(true));

    // Resume: the current session, with the answer and position the server holds.
    r = m_service.get("/app/v1/practice/current", QUrlQuery{{"demo_session", key}});
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    QCOMPARE(r.json.value("session").toObject().value("session_id").toString(), sid);
    QCOMPARE(r.json.value("session").toObject().value("is_completed"), QJsonValue(false));
    QCOMPARE(r.json.value("local").toObject().value("current_question_index").toInt(), 1);
    QCOMPARE(r.json.value("local").toObject().value("answers").toObject().value(QString::number(firstId))
                 .toObject().value("letter").toString(), QStringLiteral("C"));
    r = m_service.get("/app/v1/practice/pack", QUrlQuery{{"subject", "Use of English"}, {"demo_session", key}});
    QCOMPARE(r.json.value("success"), QJsonValue(true));

    // Without the key the guest is nobody; another key sees nothing of this session.
    QCOMPARE(m_service.get("/app/v1/practice/current").status, 401);
    QCOMPARE(m_service.get("/app/v1/practice/current", QUrlQuery{{"demo_session", "not-a-key"}}).json.value("success"),
             QJsonValue(false));
    // A known session id with the wrong key is answered as session_not_found, so the reply does
    // not reveal that the session exists.
    r = m_service.post("/app/v1/practice/done", progress(sid, {}, "Use of English", 9, {"Use of English"}),
                       {{"X-Demo-Session", "not-a-key"}});
    QCOMPARE(r.json.value("error").toString(), QStringLiteral("session_not_found"));

    // Finishing with the right key returns results, and the finished demo's review is then
    // readable by the same key.
    r = m_service.post("/app/v1/practice/done", progress(sid, {}, "Use of English", 9, {"Use of English"}),
                       {{"X-Demo-Session", key.toUtf8()}});
    QVERIFY(r.json.value("results").isObject());
    r = m_service.get("/app/v1/practice/review", QUrlQuery{{"demo_session", key}});
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    // After the demo is finished, the same key may start a new one.
    r = m_service.post("/app/v1/practice/demo", {{"mode", "timed"}}, {{"X-Demo-Session", key.toUtf8()}});
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    QCOMPARE(r.json.value("session_key").toString(), key);
}

void TestRefService::sessionPastItsTimeIsClosed()
{
    const QString token = m_service.newCandidate("08040000002");
    const auto auth = ServiceProcess::bearer(token);
    // A timed session on practice set 1 rather than a government paper.
    HttpResult r = m_service.post("/app/v1/practice/start",
                                  {{"mode", "timed"}, {"subject", "Mathematics"}, {"question_type", "practice"},
                                   {"practice_set_id", 1}}, auth);
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    const QString sid = r.json.value("session_id").toString();
    const int firstId = r.json.value("pack").toObject().value("questions").toArray().first().toObject().value("id").toInt();
    QVERIFY(m_service.post("/app/v1/practice/sync",
                           progress(sid, {answer(firstId, "A", "2026-05-01T09:00:00.000")}, "Mathematics", 0, {}), auth)
                .json.value("success").toBool());

    // Two hours and a minute later (the service's clock is moved; nobody waits). The access token has
    // expired with the clock, so the candidate logs in again.
    QCOMPARE(m_service.control({{"advance_clock_seconds", 121 * 60}}).status, 200);
    r = m_service.post("/app/v1/practice/sync", progress(sid, {}, "Mathematics", 1, {}), auth);
    QCOMPARE(r.status, 401);
    QCOMPARE(r.detail().value("error").toString(), QStringLiteral("token_expired"));
    // A fresh login gives auth2; the old token stays expired.
    r = m_service.post("/app/v1/auth/login", {{"phone", "08040000002"}, {"password", "secret-pass-1"}});
    const auto auth2 = ServiceProcess::bearer(r.json.value("access_token").toString());

    // The service closed the session by itself: it is already in the history, before anyone asked.
    r = m_service.get("/app/v1/results", {}, auth2);
    QCOMPARE(r.json.value("sessions").toArray().size(), 1);
    QCOMPARE(r.json.value("sessions").toArray().first().toObject().value("session_id").toString(), sid);

    // A sync after the limit is refused with session_completed, yet the reply still carries the
    // results.
    r = m_service.post("/app/v1/practice/sync", progress(sid, {answer(firstId, "B", "2026-05-01T11:00:00.000")},
                                                         "Mathematics", 1, {}), auth2);
    QCOMPARE(r.json.value("success"), QJsonValue(false));
    QCOMPARE(r.json.value("error").toString(), QStringLiteral("session_completed"));
    QVERIFY(r.json.value("results").isObject());
    QCOMPARE(m_service.get("/app/v1/practice/current", {}, auth2).json.value("success"), QJsonValue(false));

    // Force-submit on the already closed session still succeeds and returns results.
    r = m_service.post("/app/v1/practice/force-submit", progress(sid, {}, "Mathematics", 1, {}), auth2);
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    QVERIFY(r.json.value("results").isObject());
    r = m_service.get("/app/v1/results", {}, auth2);
    const QJsonObject past = r.json.value("sessions").toArray().first().toObject();
    QCOMPARE(past.value("time_expired"), QJsonValue(true));
    // Duration is exactly 7200 seconds, not the 121 minutes that passed, so the recorded time
    // stops at the limit.
    QCOMPARE(past.value("duration_seconds").toInt(), 120 * 60);
    // The late answer did not count: the answer held is the one given in time.
    const QJsonArray per = past.value("per_subject").toArray();
    // Counts as correct only if the letter given in time, A, is the key's letter; the late B would
    // otherwise have changed it.
    QCOMPARE(per.first().toObject().value("correct").toInt(), m_bank.key.value(firstId) == "A" ? 1 : 0);
}

void TestRefService::expiredTokenIsRefreshed()
{
    // A separate service instance, so the 60-second lifetime and the clock moves here do not touch
    // m_service.
    ServiceProcess service;
    QVERIFY(service.start({"--token-lifetime", "60"}));
    // This account exists in the fresh instance too, since it comes from the service's own sample
    // data.
    HttpResult r = service.post("/app/v1/auth/login", {{"phone", "08030000001"}, {"password", "practice123"}});
    const QString access = r.json.value("access_token").toString();
    const QString refresh = r.json.value("refresh_token").toString();
    QCOMPARE(service.get("/app/v1/auth/me", {}, ServiceProcess::bearer(access)).status, 200);

    // 61 seconds is one past the 60-second lifetime given at start.
    service.control({{"advance_clock_seconds", 61}});
    r = service.get("/app/v1/auth/me", {}, ServiceProcess::bearer(access));
    QCOMPARE(r.status, 401);
    // An expired token must not be reported as replaced or invalid, so a client can tell it only
    // needs a refresh.
    QVERIFY(r.detail().value("error").toString() != "session_replaced");
    QVERIFY(r.detail().value("error").toString() != "session_invalid");

    // Refresh needs no bearer header, only the refresh token in the body.
    r = service.post("/app/v1/auth/refresh", {{"refresh_token", refresh}});
    QCOMPARE(r.status, 200);
    CHECK_TYPES(r.json, {{"success", "bool"}, {"access_token", "str"}});
    const QString renewed = r.json.value("access_token").toString();
    QVERIFY(renewed != access);
    QCOMPARE(service.get("/app/v1/auth/me", {}, ServiceProcess::bearer(renewed)).status, 200);

    // The lifetime can also be changed at run time.
    service.control({{"token_lifetime_seconds", 5}});
    r = service.post("/app/v1/auth/refresh", {{"refresh_token", refresh}});
    const QString shortLived = r.json.value("access_token").toString();
    service.control({{"advance_clock_seconds", 6}});
    QCOMPARE(service.get("/app/v1/auth/me", {}, ServiceProcess::bearer(shortLived)).status, 401);

    // An unknown refresh token gives session_invalid rather than token_expired.
    r = service.post("/app/v1/auth/refresh", {{"refresh_token", "made-up"}});
    QCOMPARE(r.status, 401);
    QCOMPARE(r.detail().value("error").toString(), QStringLiteral("session_invalid"));
}

void TestRefService::secondLoginReplacesTheFirst()
{
    QString refreshA;
    // The optional out-pointer receives the first sign-in's refresh token.
    const QString first = m_service.newCandidate("08040000004", &refreshA);
    // A second login on the same phone replaces the first sign-in: both its access and refresh
    // tokens are then refused with session_replaced.
    HttpResult r = m_service.post("/app/v1/auth/login", {{"phone", "08040000004"}, {"password", "secret-pass-1"}});
    const QString second = r.json.value("access_token").toString();

    r = m_service.get("/app/v1/auth/me", {}, ServiceProcess::bearer(first));
    QCOMPARE(r.status, 401);
    QCOMPARE(r.detail().value("error").toString(), QStringLiteral("session_replaced"));
    QVERIFY(!r.detail().value("message").toString().isEmpty());
    r = m_service.post("/app/v1/auth/refresh", {{"refresh_token", refreshA}});
    QCOMPARE(r.detail().value("error").toString(), QStringLiteral("session_replaced"));
    QCOMPARE(m_service.get("/app/v1/auth/me", {}, ServiceProcess::bearer(second)).status, 200);

    // The control switch does the same to every signed-in candidate at once.
    QCOMPARE(m_service.control({{"replace_sessions", true}}).status, 200);
    r = m_service.get("/app/v1/results", {}, ServiceProcess::bearer(second));
    QCOMPARE(r.status, 401);
    QCOMPARE(r.detail().value("error").toString(), QStringLiteral("session_replaced"));
}

// Generates main with a QCoreApplication. The moc include after it is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRefService)
#include "tst_refservice.moc"

// Whoever does not own a session can neither read it, sync into it nor finish it: another candidate, or
// a guest with another key; the owner's session stays as it was.
void TestRefService::anotherOwnerCannotReachASession_data()
{
    // victimIsGuest picks who owns the session and intruderIsGuest who tries to reach it; the four
    // rows cover each pairing.
    QTest::addColumn<bool>("victimIsGuest");
    QTest::addColumn<bool>("intruderIsGuest");
    QTest::newRow("candidate B, candidate A's session") << false << false;
    QTest::newRow("guest with another key, a guest's session") << true << true;
    QTest::newRow("candidate B, a guest's session") << true << false;
    QTest::newRow("a guest, candidate A's session") << false << true;
}

void TestRefService::anotherOwnerCannotReachASession()
{
    QFETCH(bool, victimIsGuest);
    QFETCH(bool, intruderIsGuest);
    // Counts rows across calls so each row builds distinct phone numbers on the shared service.
    // Round 1, owner 2 gives 0806 + 1 + 000002 = 08061000002.
    static int round = 0;
    ++round;
    // Who is who: a bearer token, or a guest key (header on POST, query on GET).
    struct Owner {
        QString token, key;
        // Headers for POST requests: the guest key header, or a bearer header for a candidate.
        QHash<QByteArray, QByteArray> headers() const
        {
            return key.isEmpty() ? ServiceProcess::bearer(token) : QHash<QByteArray, QByteArray>{{"X-Demo-Session", key.toUtf8()}};
        }
        // Adds demo_session only for guests; candidates' queries pass through unchanged.
        QUrlQuery query(QUrlQuery q = {}) const
        {
            if (!key.isEmpty())
                q.addQueryItem("demo_session", key);
            return q;
        }
        // GET headers: bearer for a candidate, none for a guest, who is identified by the query
        // item instead.
        QHash<QByteArray, QByteArray> getHeaders() const { return key.isEmpty() ? ServiceProcess::bearer(token) : QHash<QByteArray, QByteArray>{}; }
    };
    // The demo is force-submitted at once so the key holds no open session. Otherwise the victim's
    // later demo with the same key would be refused as active_session.
    auto newOwner = [&](bool guest, int n) {
        Owner o;
        if (guest) {
            // A guest key of its own, from a demo finished at once (so it holds no open session).
            HttpResult r = m_service.post("/app/v1/practice/demo", {{"mode", "untimed"}});
            o.key = r.json.value("session_key").toString();
            m_service.post("/app/v1/practice/force-submit", {{"session_id", r.json.value("session_id")}}, o.headers());
        } else {
            o.token = m_service.newCandidate(QStringLiteral("0806%1%2").arg(round).arg(n, 6, 10, QLatin1Char('0')));
        }
        return o;
    };
    const Owner victim = newOwner(victimIsGuest, 1);
    const Owner intruder = newOwner(intruderIsGuest, 2);

    // The victim's session is either a fresh demo on its key or a candidate's untimed_solution
    // start.
    HttpResult r = victimIsGuest
        ? m_service.post("/app/v1/practice/demo", {{"mode", "untimed"}}, victim.headers())
        : m_service.post("/app/v1/practice/start", {{"mode", "untimed_solution"}, {"subject", "Physics"},
                                                    {"question_type", "government"}, {"year", 2019}}, victim.headers());
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    const QString sid = r.json.value("session_id").toString();
    const QJsonArray questions = r.json.value("pack").toObject().value("questions").toArray();
    // The subject is taken from the pack because a demo chooses its own subject.
    const QString subject = r.json.value("pack").toObject().value("subject").toString();
    const int qid = questions.at(0).toObject().value("id").toInt();
    // The owner's answer A at position 1 is what the intruder's requests must leave untouched.
    QVERIFY(m_service.post("/app/v1/practice/sync", progress(sid, {answer(qid, "A", "2026-05-01T09:00:00.000")}, subject, 1, {}),
                           victim.headers()).json.value("success").toBool());
    // The owner's view of the session, without the clock (which moves).
    auto ownersView = [&] {
        QJsonObject local = m_service.get("/app/v1/practice/current", victim.query(), victim.getHeaders())
                                .json.value("local").toObject();
        local.remove("clock");
        return local;
    };
    // Taken before any intrusion and compared after all of them.
    const QJsonObject before = ownersView();
    QCOMPARE(before.value("session_id").toString(), sid);

    // Reading: the intruder sees no open session, no pack of it and nothing to review.
    r = m_service.get("/app/v1/practice/current", intruder.query(), intruder.getHeaders());
    QCOMPARE(r.json.value("success"), QJsonValue(false));
    // The raw body must not contain the session id anywhere, in any field.
    QVERIFY(!r.raw.contains(sid.toUtf8()));
    r = m_service.get("/app/v1/practice/pack", intruder.query(QUrlQuery{{"subject", subject}}), intruder.getHeaders());
    QCOMPARE(r.json.value("success"), QJsonValue(false));
    QVERIFY(!r.json.contains("pack"));
    // Syncing into it and each way of finishing it are refused.
    const QJsonObject hijack = progress(sid, {answer(qid, "B", "2026-05-01T10:00:00.000")}, subject, 3, {});
    for (const char *path : {"/app/v1/practice/sync", "/app/v1/practice/submit", "/app/v1/practice/done",
                             "/app/v1/practice/force-submit"}) {
        r = m_service.post(path, hijack, intruder.headers());
        // The path is the failure message, showing which endpoint let the request through.
        QVERIFY2(r.json.value("success") != QJsonValue(true), path);
        QCOMPARE(r.json.value("error").toString(), QStringLiteral("session_not_found"));
        QVERIFY2(!r.json.contains("results"), path);
    }
    // The owner's session is as it was: open, the owner's answer, the owner's place.
    QCOMPARE(ownersView(), before);

    // Once it is finished, its review is the owner's alone.
    QVERIFY(m_service.post("/app/v1/practice/force-submit", progress(sid, {}, subject, 1, {}), victim.headers())
                .json.value("results").isObject());
    QCOMPARE(m_service.get("/app/v1/practice/review", victim.query(), victim.getHeaders()).json.value("success"),
             QJsonValue(true));
    // A guest intruder may have a review of its own finished demo, so only the absence of the
    // victim's session id is checked here.
    r = m_service.get("/app/v1/practice/review", intruder.query(), intruder.getHeaders());
    QVERIFY(!r.raw.contains(sid.toUtf8()));
}

// The service keeps the answer with the later answer time, compared as times: a time with a zone, or a
// space instead of "T", is not misjudged by its text.
void TestRefService::answerTimesAreComparedAsTimes()
{
    // Each answer here goes to the same question, so the held letter shows which time the service
    // judged latest.
    const QString token = m_service.newCandidate("08040000093");
    const auto auth = ServiceProcess::bearer(token);
    HttpResult r = m_service.post("/app/v1/practice/start", {{"mode", "untimed_solution"}, {"subject", "Physics"},
                                                             {"question_type", "government"}, {"year", 2019}}, auth);
    const QString sid = r.json.value("session_id").toString();
    const int qid = r.json.value("pack").toObject().value("questions").toArray().at(0).toObject().value("id").toInt();
    // Reads the letter the service currently holds for that one question from the owner's current
    // view.
    auto held = [&] {
        return m_service.get("/app/v1/practice/current", {}, auth).json.value("local").toObject().value("answers")
            .toObject().value(QString::number(qid)).toObject().value("letter").toString();
    };
    // Syncs one answer for the question at index 0 of Physics; every call must report success.
    auto send = [&](const QString &letter, const QString &at) {
        QVERIFY(m_service.post("/app/v1/practice/sync", progress(sid, {answer(qid, letter, at)}, "Physics", 0, {}), auth)
                    .json.value("success").toBool());
    };
    // All times below are read on one time line: offsets shift them, and a time without a zone is
    // taken as UTC here.
    send("A", "2026-05-01T10:00:00+01:00");      // 09:00 UTC
    send("B", "2026-05-01T09:30:00Z");           // later, though its text sorts first
    QCOMPARE(held(), QStringLiteral("B"));
    send("C", "2026-05-01 09:45:00");            // later still (the same time line as "Z" here)
    QCOMPARE(held(), QStringLiteral("C"));
    // Six fractional digits are kept, so precision down to the microsecond decides which answer is
    // later.
    send("D", "2026-05-01T09:40:00.999999");     // earlier, though its text sorts after
    QCOMPARE(held(), QStringLiteral("C"));
    send("A", "2026-05-01T09:45:00.000001");     // a microsecond later wins
    QCOMPARE(held(), QStringLiteral("A"));
}
