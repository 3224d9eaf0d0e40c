// The practice controller's pieces on their own: reading a reply into session facts, moving between
// subjects on the local session, and the session clock's tick, expiry pacing and sync beat.

#include "tst_practice_controller_fixture.h"

#include "providers/practice/AnswerSync.h"
#include "providers/practice/PackLoader.h"
#include "providers/practice/SessionClock.h"
#include "providers/practice/SessionFacts.h"
#include "providers/practice/SubjectNavigation.h"
#include "support/FakeClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tuvek;
using namespace std::chrono;
using tuvek::test::FakeClock;
using tuvek::test::PracticeHarness;

// Tests each piece of the practice controller on its own. SessionFacts reads a reply's question
// and optional local objects into LocalSession::Facts. SubjectNavigation works directly on a
// LocalSession built by session(). SessionClock is driven only by advancing a FakeClock.
// PackLoader and AnswerSync run against the fake server, API client and outbox of a
// PracticeHarness whose controller stays idle. The metatype declaration lets PracticeResponse
// serve as a column type in the data-driven tests.
Q_DECLARE_METATYPE(tuvek::PracticeResponse)

namespace {

QJsonObject object(const char *json)
{
    // Malformed JSON text gives a null document, whose object() is empty, so a bad literal here
    // quietly becomes {}.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Builds a successful reply; local and sessionId stay unset when null is passed, so rows can test
// replies that lack them.
PracticeResponse replyOf(const char *question, const char *local = nullptr, const char *sessionId = nullptr)
{
    PracticeResponse reply;
    reply.success = true;
    reply.question = object(question);
    if (local)
        reply.local = object(local);
    if (sessionId)
        reply.sessionId = QString::fromUtf8(sessionId);
    return reply;
}

// Every question solves to "A" unless std::nullopt is passed for a question without a solution.
PackQuestion question(qint64 id, std::optional<QString> correct = QStringLiteral("A"))
{
    PackQuestion q;
    q.id = id;
    q.correctAnswer = correct;
    return q;
}

// A session over English, Physics and Chemistry with two questions each, in English.
std::unique_ptr<LocalSession> session(const Clock *clock, const QString &mode = QStringLiteral("untimed"))
{
    LocalSession::Facts f;
    f.sessionId = QStringLiteral("S1");
    f.mode = mode;
    f.subjectOrder = {QStringLiteral("English"), QStringLiteral("Physics"), QStringLiteral("Chemistry")};
    f.subject = QStringLiteral("English");
    auto s = std::make_unique<LocalSession>(clock, f);
    // Only English gets a pack, holding questions 1 and 2; the reveal tests read their record from
    // this pack's first question.
    s->packs.insert(QStringLiteral("English"), {question(1), question(2)});
    return s;
}

} // namespace

class TestPracticePieces : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void factsOfAReply_data()
    {
        QTest::addColumn<PracticeResponse>("reply");
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("duration");
        QTest::addColumn<qint64>("elapsedSeconds");

        // The elapsed time is server_now minus session_started_at: 08:01:30 − 08:00:00 = 90 s.
        // question_number 3 becomes index 2, so the index counts from zero. With no local object,
        // the id comes from the reply's sessionId.
        QTest::newRow("question only")
            << replyOf(R"({"subject":"Physics","subject_names":["English","Physics"],"mode":"untimed",
                          "question_number":3,"session_started_at":"2026-03-02T08:00:00",
                          "server_now":"2026-03-02T08:01:30","exam_duration_minutes":90})", nullptr, "S9")
            << "S9" << "untimed" << QStringList{"English", "Physics"} << "Physics" << 2 << 90 << qint64(90);
        // Every field of local overrides the question's. The fractional index 5.7 is cut to 5, and
        // the clock nested in local gives 10 s and 30 minutes.
        QTest::newRow("local wins over the question")
            << replyOf(R"({"subject":"Physics","subject_names":["Physics"],"mode":"untimed","question_number":3})",
                       R"({"session_id":"L1","mode":"timed","current_subject":"Biology","subject_order":["Biology","Physics"],
                          "current_question_index":5.7,"subjects_completed":["Physics"],
                          "clock":{"session_started_at":"2026-03-02T08:00:00","server_now":"2026-03-02T08:00:10",
                                   "exam_duration_minutes":30}})", "S9")
            << "L1" << "timed" << QStringList{"Biology", "Physics"} << "Biology" << 5 << 30 << qint64(10);
        // An empty reply falls back to mode "timed" and 120 minutes, and its order is one empty
        // subject name rather than an empty list.
        QTest::newRow("nothing given")
            << replyOf("{}") << "" << "timed" << QStringList{""} << "" << 0 << 120 << qint64(0);
        // A start later than server_now gives 0 elapsed seconds, not a negative value.
        QTest::newRow("server clock running backwards")
            << replyOf(R"({"subject":"English","session_started_at":"2026-03-02T08:00:10",
                          "server_now":"2026-03-02T08:00:00"})")
            << "" << "timed" << QStringList{"English"} << "English" << 0 << 120 << qint64(0);
    }

    void factsOfAReply()
    {
        QFETCH(PracticeResponse, reply);
        const LocalSession::Facts facts = SessionFacts::of(reply);
        QTEST(facts.sessionId, "sessionId");
        QTEST(facts.mode, "mode");
        QTEST(facts.subjectOrder, "order");
        QTEST(facts.subject, "subject");
        // currentSubject on the raw reply must agree with the subject in the facts.
        QTEST(SessionFacts::currentSubject(reply), "subject");
        QTEST(facts.index, "index");
        QTEST(facts.examDurationMinutes, "duration");
        QTEST(qint64(duration_cast<seconds>(facts.serverElapsed).count()), "elapsedSeconds");
    }

    void resumableReplies_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("open");
        // A reply is resumable only with success true, a question object and a session that is not
        // completed. The numeric session_id 42 is read back as the string "42".
        QTest::newRow("open") << QByteArray(R"({"success":true,"session":{"session_id":42},"question":{}})") << true;
        QTest::newRow("completed")
            << QByteArray(R"({"success":true,"session":{"is_completed":true},"question":{}})") << false;
        QTest::newRow("no question") << QByteArray(R"({"success":true,"session":{}})") << false;
        QTest::newRow("refused") << QByteArray(R"({"success":false,"session":{},"question":{}})") << false;
    }

    void resumableReplies()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, open);
        const std::optional<PracticeResponse> reply = SessionFacts::resumable(QJsonDocument::fromJson(raw).object());
        QCOMPARE(reply.has_value(), open);
        if (open)
            QCOMPARE(reply->sessionId, QStringLiteral("42"));
    }

    void leavingTheLastQuestionOfSubjects()
    {
        FakeClock clock;
        auto s = session(&clock);
        // Leaving English appends it to subjectsCompleted, and the target is the next subject not
        // yet completed.
        SubjectNavigation::SubjectExit exit = SubjectNavigation::leaveSubject(*s);
        QCOMPARE(exit.leaving, QStringLiteral("English"));
        QVERIFY(exit.appended);
        QCOMPARE(exit.target, QStringLiteral("Physics"));
        QCOMPARE(s->subjectsCompleted, QStringList{QStringLiteral("English")});
        SubjectNavigation::undoLeave(*s, exit);
        QVERIFY(s->subjectsCompleted.isEmpty());

        // A completed subject entered again and left: nothing is appended twice; the first open
        // subject is the target even when it lies before the current one.
        s->subjectsCompleted = {QStringLiteral("English"), QStringLiteral("Chemistry")};
        s->subject = QStringLiteral("Chemistry");
        exit = SubjectNavigation::leaveSubject(*s);
        // undoLeave removes a subject only when this exit appended it, which is why the count
        // stays at 2 afterwards.
        QVERIFY(!exit.appended);
        QCOMPARE(exit.target, QStringLiteral("Physics"));
        SubjectNavigation::undoLeave(*s, exit);
        QCOMPARE(s->subjectsCompleted.size(), 2);

        // The last open subject: no target, and the session may be submitted.
        s->subject = QStringLiteral("Physics");
        exit = SubjectNavigation::leaveSubject(*s);
        QCOMPARE(exit.target, std::nullopt);
        QVERIFY(SubjectNavigation::allCompleted(*s));
        // SubmitCheck holds the completed count, the total and the open subjects; here Physics was
        // appended by the leave, so all 3 of 3 are done.
        QCOMPARE(SubjectNavigation::submitCheck(*s), (SubmitCheck{3, 3, {}}));
    }

    void submitCheckListsOpenSubjectsInOrder()
    {
        FakeClock clock;
        auto s = session(&clock);
        s->subjectsCompleted = {QStringLiteral("Physics")};
        QCOMPARE(SubjectNavigation::submitCheck(*s),
                 (SubmitCheck{1, 3, {QStringLiteral("English"), QStringLiteral("Chemistry")}}));
        // English is excluded by the second argument and Physics is completed, so only Chemistry
        // is left.
        QCOMPARE(SubjectNavigation::uncompletedSubjects(*s, QStringLiteral("English")),
                 QStringList{QStringLiteral("Chemistry")});
        QVERIFY(!SubjectNavigation::allCompleted(*s));
    }

    void matchingATypedSubject_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("match");
        QTest::newRow("exact") << "Physics" << "Physics";
        // Outer whitespace is trimmed and case is ignored, but the inner spacing must match
        // exactly, as the last row shows.
        QTest::newRow("case and spaces") << "  cHEMistry \t" << "Chemistry";
        QTest::newRow("unknown") << "Biology" << "";
        QTest::newRow("inner space differs") << "Phys ics" << "";
    }

    void matchingATypedSubject()
    {
        QFETCH(QString, typed);
        QFETCH(QString, match);
        FakeClock clock;
        auto s = session(&clock);
        QCOMPARE(SubjectNavigation::matchSubject(*s, typed).value_or(QString()), match);
    }

    void revealOnlyOnceForUnansweredQuestionsWithSolutions_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("withSolution");
        QTest::addColumn<bool>("reveals");
        QTest::newRow("untimed, unanswered") << "untimed" << false << true << true;
        QTest::newRow("untimed, answered") << "untimed" << true << true << false;
        QTest::newRow("untimed, no solution") << "untimed" << false << false << false;
        // "untimed_solution" does not reveal, so the mode is compared as a whole, not by prefix.
        QTest::newRow("untimed without solutions") << "untimed_solution" << false << true << false;
        QTest::newRow("timed") << "timed" << false << true << false;
    }

    void revealOnlyOnceForUnansweredQuestionsWithSolutions()
    {
        QFETCH(QString, mode);
        QFETCH(bool, answered);
        QFETCH(bool, withSolution);
        QFETCH(bool, reveals);
        FakeClock clock;
        auto s = session(&clock, mode);
        // Clearing question 1's answer leaves the first question without a solution.
        if (!withSolution)
            s->packs[QStringLiteral("English")][0].correctAnswer.reset();
        // Answers are keyed by question id; id 1 is the question on screen.
        if (answered)
            s->answers.insert(1, LocalAnswer{QStringLiteral("B")});
        const std::optional<RevealRecord> reveal = SubjectNavigation::revealOnSkip(*s);
        QCOMPARE(reveal.has_value(), reveals);
        if (reveals) {
            QCOMPARE(*reveal, (RevealRecord{1, 2, QStringLiteral("A"), QStringLiteral("No explanation provided.")}));
            QVERIFY(!SubjectNavigation::revealOnSkip(*s)); // the second time moves on
        }
    }

    void clockTicksCountsDownAndPacesExpiry()
    {
        FakeClock clock;
        auto s = session(&clock, QStringLiteral("timed"));
        // One minute gives 60 s to count down; after 8 ticks the last value is 60 − 8 = 52.
        s->examDurationMinutes = 1;
        SessionClock ticker(&clock);
        QSignalSpy ticked(&ticker, &SessionClock::ticked);
        QSignalSpy due(&ticker, &SessionClock::finishDue);
        QSignalSpy sync(&ticker, &SessionClock::syncDue);
        ticker.start(s.get());

        clock.advance(seconds(8));
        QCOMPARE(ticked.size(), 8);
        QCOMPARE(ticked.last().at(0).toInt(), 52);
        // Only one sync beat falls in the first 8 seconds.
        QCOMPARE(sync.size(), 1);
        QCOMPARE(due.size(), 0);

        // At 60 s the time is out and finishDue fires once. A finish started at 60 s is not
        // repeated while it runs, and after finishEnded it is not repeated before 65 s.
        clock.advance(seconds(52)); // out of time
        QCOMPARE(due.size(), 1);
        ticker.finishStarted();
        clock.advance(seconds(3));
        QCOMPARE(due.size(), 1); // one runs
        ticker.finishEnded();
        clock.advance(seconds(1));
        QCOMPARE(due.size(), 1); // retried only 5 s after the last began
        clock.advance(seconds(1));
        QCOMPARE(due.size(), 2);

        ticker.stop();
        clock.advance(seconds(10));
        QCOMPARE(due.size(), 2);
        // Ticks go on once a second through the finish attempts, 65 in 65 s, and stop() ends both
        // ticks and retries.
        QCOMPARE(ticked.size(), 65);
    }

    void untimedClockOnlyBeatsTheSync()
    {
        FakeClock clock;
        auto s = session(&clock);
        SessionClock ticker(&clock);
        QSignalSpy ticked(&ticker, &SessionClock::ticked);
        QSignalSpy sync(&ticker, &SessionClock::syncDue);
        ticker.start(s.get());
        clock.advance(seconds(16));
        QCOMPARE(ticked.size(), 0);
        // An untimed session never emits ticked, and gives two sync beats in 16 s.
        QCOMPARE(sync.size(), 2);
    }

    void packLoaderReportsPacksAndFailures()
    {
        PracticeHarness h; // its server and API client; its controller stays idle
        h.server.subjects = {QStringLiteral("English"), QStringLiteral("Physics"), QStringLiteral("Chemistry")};
        PracticeService service(h.api.get());
        PackLoader loader(&service);
        // The id passed to begin is sent as the demo_session query item of each pack request, as
        // checked below.
        loader.begin(QStringLiteral("G1"));

        PackLoader::Result physics = test::await(loader.load(QStringLiteral("Physics")));
        QVERIFY(physics.questions);
        QCOMPARE(physics.questions->size(), 4);
        QCOMPARE(h.server.last(QStringLiteral("pack")).query.queryItemValue(QStringLiteral("demo_session")),
                 QStringLiteral("G1"));

        h.server.on(QStringLiteral("pack"), [](const test::PracticeRequest &) {
            return test::CannedReply{200, QJsonObject{{QStringLiteral("success"), false},
                                                      {QStringLiteral("message"), QStringLiteral("Not today.")}}};
        });
        // A refusal's server message becomes the result's error as it stands.
        QCOMPARE(test::await(loader.load(QStringLiteral("Chemistry"))).error, QStringLiteral("Not today."));
        h.server.goOffline();
        const PackLoader::Result offline = test::await(loader.load(QStringLiteral("Chemistry")));
        QVERIFY(!offline.questions);
        // A failed connection gives a generic error that names the subject instead of a server
        // message.
        QCOMPARE(offline.error, QStringLiteral("Could not load Chemistry. Check your connection."));
    }

    void prefetchSkipsLoadedSubjectsAndStopsForANewSession()
    {
        PracticeHarness h;
        h.server.subjects = {QStringLiteral("English"), QStringLiteral("Physics"), QStringLiteral("Chemistry")};
        PracticeService service(h.api.get());
        PackLoader loader(&service);
        loader.begin(std::nullopt);
        QVERIFY(test::await(loader.load(QStringLiteral("Physics"))).questions);
        QSignalSpy prefetched(&loader, &PackLoader::prefetched);
        const quint64 first = loader.generation();
        // Physics is already loaded, so only Chemistry is fetched. The prefetched signal carries
        // the generation and the subject name.
        loader.prefetch({QStringLiteral("Physics"), QStringLiteral("Chemistry")});
        QTRY_COMPARE(prefetched.size(), 1);
        QCOMPARE(prefetched.at(0).at(0).toULongLong(), first);
        QCOMPARE(prefetched.at(0).at(1).toString(), QStringLiteral("Chemistry"));
        QCOMPARE(h.server.count(QStringLiteral("pack")), 2); // Physics was not fetched again

        // A new session while a background load is on its way: its pack is dropped, the rest not asked for.
        h.server.hold(QStringLiteral("pack"));
        // The English request is held at the server, so Biology, which follows it, has not been
        // asked for yet.
        loader.prefetch({QStringLiteral("English"), QStringLiteral("Biology")});
        QTRY_COMPARE(h.server.heldCount(), 1);
        // begin() moves to a new generation, so results tagged with the old one are no longer
        // current.
        loader.begin(std::nullopt);
        QVERIFY(!loader.isCurrent(first));
        h.server.hold(QStringLiteral("pack"), false);
        h.server.release();
        PracticeHarness::settle(100);
        QCOMPARE(prefetched.size(), 1);
        // The released English pack emits no prefetched signal, and Biology is never requested: 3
        // pack requests in all.
        QCOMPARE(h.server.count(QStringLiteral("pack")), 3);
    }

    void answerSyncCountsAndSendsOnlyItsSession()
    {
        PracticeHarness h; // its server, API client, outbox and clock; its controller stays idle
        PracticeService service(h.api.get());
        AnswerSync sync(&service, h.outbox.get(), &h.clock);
        const PracticePosition start{QStringLiteral("English"), 0, {}};
        sync.begin(QStringLiteral("S1"), std::nullopt, start, start);
        sync.record(OutboxRecord{QStringLiteral("S1"), 101, QStringLiteral("B"), QStringLiteral("2026-03-02T09:00:00.000000")});
        // Recording an answer of the running session puts the sync into Saving until it is stored.
        QCOMPARE(sync.saveState(), SaveState::Saving);
        // An answer of a session that is no longer running is stored for it, not counted here.
        sync.record(OutboxRecord{QStringLiteral("S0"), 7, QStringLiteral("C"), QStringLiteral("2026-03-02T09:00:01.000000")});
        QTRY_COMPARE(sync.saveState(), SaveState::Saved);
        // Only the S1 answer is pending; the S0 answer went to the outbox under its own session.
        QTRY_COMPARE(sync.pending(), 1);
        QCOMPARE(test::await(h.outbox->forSession(QStringLiteral("S0"))).size(), 1);

        // Pending answers are sent after flushDelay, in one sync carrying only S1's answer.
        h.clock.advance(AnswerSync::flushDelay);
        QTRY_COMPARE(h.server.count(QStringLiteral("sync")), 1);
        QCOMPARE(h.server.last(QStringLiteral("sync")).answers().size(), 1);
        QTRY_COMPARE(sync.pending(), 0);
        test::await(sync.waitSaved(milliseconds(2000))); // nothing on its way: returns at once

        // After the end, nothing is counted or synced any more.
        sync.end();
        // After end(), a move and five seconds of time cause no further sync request.
        sync.moved(PracticePosition{QStringLiteral("English"), 1, {}});
        h.clock.advance(seconds(5));
        PracticeHarness::settle();
        QCOMPARE(h.server.count(QStringLiteral("sync")), 1);
    }
};

QTEST_GUILESS_MAIN(TestPracticePieces)
#include "tst_practice_pieces.moc"
