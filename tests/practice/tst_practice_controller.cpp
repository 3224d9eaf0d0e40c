// The practice controller's operations: starting and adopting, answering with feedback, moving through
// questions and subjects, jumping, submitting, resuming and the guest flow.

#include "tst_practice_controller_fixture.h"

#include "core/ApiException.h"
#include "providers/results/PastResultsQuery.h"
#include "services/practice/DemoStorage.h"

#include <QSignalSpy>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;
using namespace std::chrono;

namespace {

// Drives the practice notifier against a scripted practice server held by a PracticeHarness, then
// checks the published PracticeState, the requests the server recorded and the records left in the
// local outbox. Each test builds its own harness and may swap a route's reply with server.on or
// park requests with hold and release. It then awaits the notifier's operations one by one and
// compares what they published. Data-driven tests pair an _data slot, which adds columns and rows,
// with a test slot that QFETCHes the same names and types in the same order. The harness clock
// lets timer tests move time by exact milliseconds instead of waiting.
const QString kS1 = QStringLiteral("S1");

// Builds an HTTP 200 reply whose body has success false, adding message and error only when they
// are non-empty. For example, refusal() gives just {success: false}, which lets tests reach the
// controller's own fallback texts. The refusal lives in the body, so a test that wants a server
// error passes its own status instead.
CannedReply refusal(const QString &message = QString(), const QString &error = QString())
{
    QJsonObject body{{QStringLiteral("success"), false}};
    if (!message.isEmpty())
        body.insert(QStringLiteral("message"), message);
    if (!error.isEmpty())
        body.insert(QStringLiteral("error"), error);
    return {200, body};
}

// The reply of "current" for an unfinished session, with the server's copy of the client's state.
QJsonObject currentReply(const PracticeServer &server, const QJsonObject &local)
{
    // The pack sent is only the one for subjects.value(0), which is an empty string if subjects is
    // empty. is_completed false is what makes resume adopt the session rather than report nothing
    // to resume.
    return QJsonObject{
        {QStringLiteral("success"), true},
        {QStringLiteral("session"), QJsonObject{{QStringLiteral("session_id"), server.sessionId},
                                                {QStringLiteral("is_completed"), false}}},
        {QStringLiteral("question"), server.questionObject()},
        {QStringLiteral("pack"), server.packFor(server.subjects.value(0))},
        {QStringLiteral("local"), local},
    };
}

} // namespace

// Each private slot runs as one test under QTest, and each _data slot feeds rows to the slot with
// the same name without that suffix.
class TestPracticeController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startAdoptsTheSession()
    {
        PracticeHarness h;
        // The spy is attached before start so it counts every publish made while starting. Only a
        // lower bound of three is checked, not an exact sequence.
        QSignalSpy published(h.notifier.get(), &PracticeNotifier::stateChanged);
        QVERIFY(h.start(QStringLiteral("untimed")));
        const PracticeState &s = h.state();
        QCOMPARE(s.sessionId(), kS1);
        QCOMPARE(s.demoKey(), std::nullopt);
        QVERIFY(!s.guest());
        QVERIFY(!s.loading());
        QVERIFY(s.question());
        QCOMPARE(s.question()->subject, QStringLiteral("English"));
        QCOMPARE(s.question()->number, 1);
        QCOMPARE(s.question()->total, 4);
        QCOMPARE(s.question()->subjects, h.server.subjects);
        // An untimed session shows zero seconds and no running timer.
        QCOMPARE(s.secondsRemaining(), 0);
        QVERIFY(!s.timerRunning());
        // The pack version counts the Physics pack that loaded after the start reply.
        QCOMPARE(s.packVersion(), 1); // Physics arrived in the background
        QVERIFY(published.size() >= 3);

        // The start request body must have exactly four keys, so adding a field to it fails this
        // check.
        const PracticeRequest start = h.server.last(QStringLiteral("start"));
        QCOMPARE(start.json().keys().size(), 4);
        QCOMPARE(start.json().value(QLatin1String("year")).toInt(), 2019);
        QCOMPARE(start.header("X-Demo-Session"), QByteArray());
        // The last pack request names Physics, the second subject. It has no demo_session query
        // item because this is not a guest start.
        QCOMPARE(h.server.last(QStringLiteral("pack")).query.queryItemValue(QStringLiteral("subject")),
                 QStringLiteral("Physics"));
        QVERIFY(!h.server.last(QStringLiteral("pack")).query.hasQueryItem(QStringLiteral("demo_session")));
    }

    void timedStartShowsTheServerClock()
    {
        PracticeHarness h;
        // 119 minutes 30 seconds is 7170 seconds elapsed. Since 30 seconds remain, the harness's
        // default duration works out to 7200 seconds, or 120 minutes.
        h.server.serverElapsedSeconds = 119 * 60 + 30;
        QVERIFY(h.start(QStringLiteral("timed")));
        QCOMPARE(h.state().secondsRemaining(), 30);
        QVERIFY(h.state().timerRunning());

        // The ticker publishes only when the whole second changes, and then only the time.
        QSignalSpy published(h.notifier.get(), &PracticeNotifier::remainingSecondsChanged);
        QSignalSpy wholeState(h.notifier.get(), &PracticeNotifier::stateChanged);
        QSignalSpy question(h.notifier.get(), &PracticeNotifier::questionChanged);
        // After 999 ms the remaining time is 29.001 s and is still shown as 30, so nothing is
        // emitted. The next millisecond brings it to 29, which triggers exactly one
        // remainingSecondsChanged and no stateChanged or questionChanged.
        h.clock.advance(milliseconds(999));
        QCOMPARE(published.size(), 0);
        h.clock.advance(milliseconds(1));
        QCOMPARE(published.size(), 1);
        QCOMPARE(wholeState.size(), 0);
        QCOMPARE(question.size(), 0);
        // The time text is minutes and seconds, zero padded.
        QCOMPARE(h.notifier->timeText(), QStringLiteral("00:29"));
        QCOMPARE(h.state().secondsRemaining(), 29);
    }

    // Four refusal shapes are covered: a message with an error code, a bare refusal, a success
    // with no question, and HTTP 500. The error code column is empty when the reply has no error
    // key.
    void refusedStartPublishesTheReason_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("active session")
            << 200 << refusal(QStringLiteral("Finish your open practice first."), QStringLiteral("active_session")).body
            << "Finish your open practice first." << "active_session";
        // With neither message nor error, the fallback text is shown and there is no code.
        QTest::newRow("no message") << 200 << refusal().body << "Could not start practice." << "";
        QTest::newRow("success without question")
            << 200 << QJsonObject{{QStringLiteral("success"), true}} << "Could not start practice." << "";
        // For the 500 row, the expected text comes from ApiException::fromStatus itself, so the
        // test follows that message if it changes.
        QTest::newRow("server error")
            << 500 << QJsonObject{{QStringLiteral("success"), false}}
            << ApiException::fromStatus(500, QJsonValue::Undefined).toString() << "";
    }
    void refusedStartPublishesTheReason()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, error);
        QFETCH(QString, errorCode);
        PracticeHarness h;
        // The handler copies the fetched status and reply, so each data row gets its own canned
        // response to start.
        h.server.on(QStringLiteral("start"), [=](const PracticeRequest &) { return CannedReply{status, reply}; });
        QVERIFY(!h.start());
        QVERIFY(!h.state().loading());
        QCOMPARE(h.state().error(), error);
        // value_or maps an absent code to an empty string, so the rows with an empty errorCode
        // accept either no code or an empty one.
        QCOMPARE(h.state().errorCode().value_or(QString()), errorCode);
        // A failed start leaves neither a session id in the state nor a local session in the
        // notifier.
        QVERIFY(!h.state().sessionId());
        QVERIFY(!h.notifier->session());
    }

    // The start reply has a session and a question but no pack, and every pack request is refused.
    // Start must therefore fail with the load message and keep no session.
    void noPackForTheStartingSubject()
    {
        PracticeHarness h;
        // The handler captures h by reference so the question object is built from the server's
        // data when the request arrives.
        h.server.on(QStringLiteral("start"), [&](const PracticeRequest &) {
            return CannedReply{200, QJsonObject{{QStringLiteral("success"), true},
                                                {QStringLiteral("session_id"), kS1},
                                                {QStringLiteral("question"), h.server.questionObject()}}};
        });
        h.server.on(QStringLiteral("pack"), [](const PracticeRequest &) { return refusal(); });
        QVERIFY(!h.start());
        QCOMPARE(h.state().error(), QStringLiteral("Could not load the questions. Please try again."));
        QVERIFY(!h.notifier->session());
    }

    // The optional columns let "not judged" (nullopt) differ from "judged wrong" (false). In
    // untimed mode the correct letter is A. The explanation "Because 101" shows up only when the
    // last answer is wrong, and only the last answer counts.
    void answerFeedback_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withSolutions");
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<std::optional<bool>>("correct");
        QTest::addColumn<std::optional<QString>>("correctAnswer");
        QTest::addColumn<std::optional<QString>>("explanation");
        using OB = std::optional<bool>;
        using OS = std::optional<QString>;
        const OS a = QStringLiteral("A");
        const OS why = QStringLiteral("Because 101");
        QTest::newRow("untimed wrong") << "untimed" << true << QStringList{"C"} << OB(false) << a << why;
        QTest::newRow("untimed right") << "untimed" << true << QStringList{"A"} << OB(true) << a << OS();
        // Answering C and then A ends as correct with no explanation, because the second answer
        // replaces the first judgement.
        QTest::newRow("untimed wrong, then right") << "untimed" << true << QStringList{"C", "A"} << OB(true) << a << OS();
        QTest::newRow("untimed right, then wrong") << "untimed" << true << QStringList{"A", "B"} << OB(false) << a << why;
        // When the pack has no solutions, even untimed mode cannot judge, so all three feedback
        // values stay empty.
        QTest::newRow("untimed without a solution in the pack") << "untimed" << false << QStringList{"C"} << OB() << OS() << OS();
        QTest::newRow("timed never judges") << "timed" << true << QStringList{"C"} << OB() << OS() << OS();
        QTest::newRow("no-solution mode never judges") << "untimed_solution" << true << QStringList{"C"} << OB() << OS() << OS();
    }
    void answerFeedback()
    {
        QFETCH(QString, mode);
        QFETCH(bool, withSolutions);
        QFETCH(QStringList, letters);
        QFETCH(std::optional<bool>, correct);
        QFETCH(std::optional<QString>, correctAnswer);
        QFETCH(std::optional<QString>, explanation);
        PracticeHarness h;
        h.server.withSolutions = withSolutions;
        QVERIFY(h.start(mode));
        // Each answer is awaited before the next, so the later letter is always the last one
        // applied.
        for (const QString &letter : letters)
            await(h.notifier->answer(letter));
        const PracticeState &s = h.state();
        QCOMPARE(s.lastAnswerLetter(), letters.constLast());
        QCOMPARE(s.question()->selectedLetter, letters.constLast());
        QCOMPARE(s.lastAnswerCorrect(), correct);
        QCOMPARE(s.lastCorrectAnswer(), correctAnswer);
        QCOMPARE(s.lastExplanation(), explanation);
        // The answer reaches the outbox through the write chain.
        QTRY_COMPARE(s.pendingSync(), 1);
        const QList<OutboxRecord> records = h.outboxRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().questionId, 101);
        QCOMPARE(records.first().answer, letters.constLast());
    }

    void nextRevealsOnceThenMoves_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("reveals");
        QTest::newRow("untimed reveals") << "untimed" << true;
        QTest::newRow("timed never reveals") << "timed" << false;
        QTest::newRow("no-solution mode never reveals") << "untimed_solution" << false;
    }
    // In untimed mode the first next on an unanswered question returns the reveal and stays on
    // question 1, and the second next moves on. In the other modes next moves at once and returns
    // nothing. Both paths end on question 2.
    void nextRevealsOnceThenMoves()
    {
        QFETCH(QString, mode);
        QFETCH(bool, reveals);
        PracticeHarness h;
        QVERIFY(h.start(mode));
        std::optional<RevealRecord> reveal = await(h.notifier->next());
        if (reveals) {
            QVERIFY(reveal);
            // The expected reveal is built from 1, 4, the letter A and the explanation "Because
            // 101".
            const RevealRecord expected{1, 4, QStringLiteral("A"), QStringLiteral("Because 101")};
            QVERIFY(*reveal == expected);
            QCOMPARE(h.state().question()->number, 1);
            reveal = await(h.notifier->next());
        }
        QVERIFY(!reveal);
        QCOMPARE(h.state().question()->number, 2);

        // An answered question moves on at once.
        await(h.notifier->answer(QStringLiteral("B")));
        QVERIFY(!await(h.notifier->next()));
        QCOMPARE(h.state().question()->number, 3);
        QCOMPARE(h.state().lastAnswerLetter(), std::nullopt); // moving clears the feedback
    }

    // The first English question has its explanation removed, so the reveal must carry the
    // fallback text "No explanation provided." instead.
    void revealWithoutExplanation()
    {
        PracticeHarness h;
        h.server.on(QStringLiteral("start"), [&](const PracticeRequest &) {
            return CannedReply{200, h.server.startReply(PracticeServer::withFirstQuestion(
                                        h.server.packFor(QStringLiteral("English")),
                                        [](QJsonObject &q) { q.remove(QStringLiteral("explanation")); }))};
        });
        QVERIFY(h.start(QStringLiteral("untimed")));
        const auto reveal = await(h.notifier->next());
        QVERIFY(reveal);
        QCOMPARE(reveal->explanation, QStringLiteral("No explanation provided."));
    }

    void throughBothSubjectsAndDone()
    {
        PracticeHarness h;
        // untimed_solution mode never reveals, so each next moves straight on.
        QVERIFY(h.start(QStringLiteral("untimed_solution")));
        await(h.notifier->previous()); // nothing before the first question
        QCOMPARE(h.state().question()->number, 1);
        // Three moves from question 1 reach question 4, the last of four, where hasNext is false.
        for (int i = 0; i < 3; ++i)
            await(h.notifier->next());
        await(h.notifier->answer(QStringLiteral("D")));
        QCOMPARE(h.state().question()->number, 4);
        QVERIFY(!h.state().question()->hasNext);

        // A next past the last question marks English as completed and enters Physics at question
        // 1.
        await(h.notifier->next());
        QCOMPARE(h.state().question()->subject, QStringLiteral("Physics"));
        QCOMPARE(h.state().question()->number, 1);
        QCOMPARE(h.state().question()->completedSubjects, QStringList{QStringLiteral("English")});
        await(h.notifier->previous()); // no moving back into another subject
        QCOMPARE(h.state().question()->subject, QStringLiteral("Physics"));

        QCOMPARE(h.server.count(QStringLiteral("pack")), 1); // already loaded in the background
        // The struct is built with only the question member set, using a designated initializer.
        await(h.notifier->jump({.question = 4}));
        await(h.notifier->next());
        // The last subject is completed and the position stays on its last question.
        QCOMPARE(h.state().question()->subject, QStringLiteral("Physics"));
        QCOMPARE(h.state().question()->number, 4);
        QCOMPARE(h.state().question()->completedSubjects, h.server.subjects);

        // Submitting after every subject is completed asks for no confirmation, so the result is
        // nullopt. The request goes to the done route, not to submit.
        QVERIFY(!await(h.notifier->submit()));
        QCOMPARE(h.server.count(QStringLiteral("done")), 1);
        QCOMPARE(h.server.count(QStringLiteral("submit")), 0);
        const PracticeRequest done = h.server.last(QStringLiteral("done"));
        QCOMPARE(done.answers().size(), 1);
        QCOMPARE(done.answers().at(0).toObject().value(QLatin1String("answer")).toString(), QStringLiteral("D"));
        // question_index is zero-based, so position 3 is question 4, where the session ended.
        QCOMPARE(done.position().value(QLatin1String("question_index")).toInt(), 3);

        const PracticeState &s = h.state();
        QVERIFY(s.isComplete());
        QVERIFY(s.results());
        QCOMPARE(s.results()->perSubject.size(), 2);
        QVERIFY(!s.loading());
        // After finishing, the state holds results for both subjects, nothing waits to sync, the
        // local session is gone and the outbox is empty.
        QCOMPARE(s.pendingSync(), 0);
        QVERIFY(!h.notifier->session());
        QVERIFY(h.outboxRecords().isEmpty());

        h.notifier->reset();
        // reset returns the state to a default-constructed PracticeState.
        QCOMPARE(h.state(), PracticeState());
    }

    // A refused pack with a message shows that message. Without one, the fallback names the
    // subject that could not be loaded.
    void nextIntoSubjectWhosePackFails_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused with message")
            << refusal(QStringLiteral("Physics is resting.")).body << "Physics is resting.";
        QTest::newRow("refused without message")
            << refusal().body << "Could not load Physics. Check your connection.";
    }
    void nextIntoSubjectWhosePackFails()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, error);
        PracticeHarness h;
        h.server.on(QStringLiteral("pack"), [=](const PracticeRequest &) { return CannedReply{200, reply}; });
        h.server.mode = QStringLiteral("untimed_solution");
        // Started through startPractice directly with the mode set on the server, rather than
        // through h.start.
        QVERIFY(await(h.notifier->startPractice(h.server.mode, std::nullopt,
                                                QStringLiteral("government"), QStringLiteral("English"), 2019)));
        QTRY_COMPARE(h.server.count(QStringLiteral("pack")), 1); // the background load failed quietly
        // settle lets any late publish from the failed background load land before checking that
        // no error was shown.
        PracticeHarness::settle();
        QCOMPARE(h.state().error(), std::nullopt);

        // From English question 4, next needs the Physics pack. The pack request is refused again,
        // so the move fails.
        await(h.notifier->jump({.question = 4}));
        await(h.notifier->next());
        const PracticeState &s = h.state();
        QCOMPARE(s.question()->subject, QStringLiteral("English"));
        QCOMPARE(s.question()->number, 4);
        // The failed move does not mark English as completed, either in the published question or
        // in the local session.
        QVERIFY(s.question()->completedSubjects.isEmpty());
        QVERIFY(h.notifier->session()->subjectsCompleted.isEmpty());
        QCOMPARE(s.error(), error);
        QVERIFY(!s.loading());
        // The second pack request shows that the move tried the load again instead of reusing the
        // earlier failure.
        QCOMPARE(h.server.count(QStringLiteral("pack")), 2);
    }

    void jumpRules()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        // Subject names are matched without regard to case or surrounding spaces, and jumping to a
        // subject lands on its first question.
        await(h.notifier->jump({.subject = QStringLiteral("  pHYSICS ")}));
        QCOMPARE(h.state().question()->subject, QStringLiteral("Physics"));
        QCOMPARE(h.state().question()->number, 1);

        // An unknown subject shows an error and leaves the position where it was.
        await(h.notifier->jump({.subject = QStringLiteral("Biology")}));
        QCOMPARE(h.state().error(), QStringLiteral("'Biology' is not part of this practice."));
        QCOMPARE(h.state().question()->subject, QStringLiteral("Physics"));

        // Question 0 is rejected, and the error gives the subject's count of 4.
        await(h.notifier->jump({.question = 0}));
        QCOMPARE(h.state().error(), QStringLiteral("Invalid question number. There are 4 questions in Physics."));
        // 5 is past Physics' four questions, so the position stays at question 1.
        await(h.notifier->jump({.question = 5}));
        QCOMPARE(h.state().question()->number, 1);
        await(h.notifier->jump({.question = 3}));
        QCOMPARE(h.state().question()->number, 3);
        // Question 3 has a previous question within the subject.
        QVERIFY(h.state().question()->hasPrevious);

        // A completed subject can be entered again.
        await(h.notifier->jump({.subject = QStringLiteral("english")}));
        QCOMPARE(h.state().question()->subject, QStringLiteral("English"));
    }

    void submitBeforeAllSubjectsAsksForConfirmation()
    {
        PracticeHarness h;
        // Four subjects are used so the start reply can mark three as completed and leave
        // Chemistry open.
        h.server.subjects = {QStringLiteral("English"), QStringLiteral("Physics"), QStringLiteral("Chemistry"),
                             QStringLiteral("Biology")};
        h.server.on(QStringLiteral("start"), [&](const PracticeRequest &) {
            return CannedReply{200, h.server.startReply(
                h.server.packFor(QStringLiteral("Chemistry")),
                QJsonObject{{QStringLiteral("current_subject"), QStringLiteral("Chemistry")},
                            {QStringLiteral("subjects_completed"),
                             QJsonArray{QStringLiteral("English"), QStringLiteral("Physics"), QStringLiteral("Biology")}},
                            {QStringLiteral("current_question_index"), 2}})};
        });
        QVERIFY(h.start(QStringLiteral("timed")));
        QCOMPARE(h.state().question()->subject, QStringLiteral("Chemistry"));
        // current_question_index 2 shows as question 3. subjectNumber 3 is Chemistry's place in
        // the subject list.
        QCOMPARE(h.state().question()->number, 3);
        QCOMPARE(h.state().question()->subjectNumber, 3);

        // Submitting with a subject still open returns a check instead of finishing.
        const std::optional<SubmitCheck> confirm = await(h.notifier->submit());
        QVERIFY(confirm);
        // The expected check is built from 3 completed subjects, 4 subjects in total and the one
        // open subject, Chemistry.
        const SubmitCheck expected{3, 4, QStringList{QStringLiteral("Chemistry")}};
        QVERIFY(*confirm == expected);
        PracticeHarness::settle();
        // While the check is waiting for an answer, no finishing request of any kind is sent and
        // the session stays open and idle.
        QCOMPARE(h.server.count(QStringLiteral("submit")) + h.server.count(QStringLiteral("done"))
                     + h.server.count(QStringLiteral("force-submit")),
                 0);
        QVERIFY(!h.state().isComplete());
        QVERIFY(!h.state().loading());

        // The candidate agrees: the forced submission finishes the session.
        await(h.notifier->forceSubmit());
        QCOMPARE(h.server.count(QStringLiteral("force-submit")), 1);
        QVERIFY(h.state().isComplete());
    }

    // The force-submit reply fails in four ways. A refusal's own message is shown. A success
    // without results gets the generic submit text. HTTP 503 and a results object whose
    // per_subject is a number both get the offline text.
    void finishingFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("no results, message")
            << 200 << refusal(QStringLiteral("Try later.")).body << "Try later.";
        QTest::newRow("no results")
            << 200 << QJsonObject{{QStringLiteral("success"), true}}
            << "Could not submit. Check your connection and try again.";
        QTest::newRow("server error") << 503 << QJsonObject{}
            << "No connection. Your answers are saved on this computer. Try again when you are online.";
        QTest::newRow("malformed results")
            << 200 << QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("results"), QJsonObject{{QStringLiteral("per_subject"), 5}}}}
            << "No connection. Your answers are saved on this computer. Try again when you are online.";
    }
    void finishingFailures()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, error);
        PracticeHarness h;
        // Only force-submit is scripted, so starting and answering use the harness's normal
        // replies.
        h.server.on(QStringLiteral("force-submit"), [=](const PracticeRequest &) { return CannedReply{status, reply}; });
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        await(h.notifier->forceSubmit());
        QCOMPARE(h.server.count(QStringLiteral("force-submit")), 1);
        // The failed request still carried the one answer.
        QCOMPARE(h.server.last(QStringLiteral("force-submit")).answers().size(), 1);
        const PracticeState &s = h.state();
        QCOMPARE(s.error(), error);
        QVERIFY(!s.isComplete());
        QVERIFY(!s.loading());
        QVERIFY(h.notifier->session());
        // After a failed finish the session is kept and the answer stays in the outbox, so it can
        // be sent again.
        QCOMPARE(h.outboxRecords().size(), 1);
    }

    void expiredSessionForceSubmitsOnAnyAction()
    {
        PracticeHarness h;
        // A one-minute exam expires after 60,000 ms.
        h.server.examDurationMinutes = 1;
        QVERIFY(h.start(QStringLiteral("timed")));
        // force-submit is held so the test can see the state while that request is in flight.
        h.server.hold(QStringLiteral("force-submit"));
        // 59,999 ms of ticks still leave time, so the timer keeps running.
        h.clock.advance(milliseconds(59'999));
        QVERIFY(h.state().timerRunning());
        // No tick has seen the end yet; the answer finds the time is up.
        h.clock.shiftWallClock(milliseconds(1));
        // The answer is not awaited yet, because it cannot finish while force-submit is held.
        auto pending = h.notifier->answer(QStringLiteral("C"));
        QTRY_COMPARE(h.server.count(QStringLiteral("force-submit")), 1);
        QVERIFY(h.state().loading());
        // The expired answer is not recorded: there is no feedback and no entry in the session's
        // answers.
        QCOMPARE(h.state().lastAnswerLetter(), std::nullopt);
        QVERIFY(h.notifier->session()->answers.isEmpty());
        h.server.release();
        await(std::move(pending));
        QVERIFY(h.state().isComplete());
    }

    // The resumed answers come from the server's copy of the local state, with this session's
    // outbox records laid over it. Records for another session are ignored, and an answer with a
    // null letter is dropped.
    void resumeLaysTheOutboxOverTheServersAnswers()
    {
        PracticeHarness h;
        // Left on this machine: a newer answer to 101 and one the server never saw (102).
        await(h.outbox->enqueue(QStringLiteral("2026-03-02T08:59:00.000000"), QStringLiteral("C"), 101, kS1));
        await(h.outbox->enqueue(QStringLiteral("2026-03-02T08:59:01.000000"), QStringLiteral("D"), 102, kS1));
        // This record is the newest for 101 but belongs to session OTHER, so it must not replace
        // C.
        await(h.outbox->enqueue(QStringLiteral("2026-03-02T08:59:02.000000"), QStringLiteral("B"), 101, QStringLiteral("OTHER")));
        const QJsonObject local{
            {QStringLiteral("session_id"), kS1},
            {QStringLiteral("current_subject"), QStringLiteral("English")},
            {QStringLiteral("subject_order"), QJsonArray::fromStringList(h.server.subjects)},
            {QStringLiteral("current_question_index"), 0},
            {QStringLiteral("mode"), QStringLiteral("timed")},
            {QStringLiteral("answers"), QJsonObject{
                {QStringLiteral("101"), QJsonObject{{QStringLiteral("letter"), QStringLiteral("A")}}},
                {QStringLiteral("103"), QJsonObject{{QStringLiteral("letter"), QStringLiteral("B")}}},
                {QStringLiteral("104"), QJsonObject{{QStringLiteral("letter"), QJsonValue()}}}}},
        };
        h.server.on(QStringLiteral("current"), [&](const PracticeRequest &) {
            return CannedReply{200, currentReply(h.server, local)};
        });
        // sync is held so pendingSync can be seen at 2, the two S1 records, before anything is
        // sent.
        h.server.hold(QStringLiteral("sync"));
        QVERIFY(await(h.notifier->resumeSession()));
        QTRY_COMPARE(h.state().pendingSync(), 2);
        const LocalSession *session = h.notifier->session();
        QVERIFY(session);
        QCOMPARE(session->answers.size(), 3);
        // The outbox's C replaces the server's A for question 101, and 102 is added from the
        // outbox alone.
        QCOMPARE(session->answers.value(101).letter, QStringLiteral("C"));
        QCOMPARE(session->answers.value(102).letter, QStringLiteral("D"));
        QCOMPARE(session->answers.value(103).letter, QStringLiteral("B"));
        // The current question index is 0, which is question 101, so its selected letter is the
        // outbox's C.
        QCOMPARE(h.state().question()->selectedLetter, QStringLiteral("C"));
        QVERIFY(!h.state().loading());
        // The resumed timed session is still within its time, so no forced submit happens.
        QCOMPARE(h.server.count(QStringLiteral("force-submit")), 0);

        // The first sync after adoption sends what was waiting, and only this session's records.
        QTRY_COMPARE(h.server.count(QStringLiteral("sync")), 1);
        // Holding is switched off for later sync requests, and release lets the one already held
        // go through.
        h.server.hold(QStringLiteral("sync"), false);
        h.server.release();
        QTRY_COMPARE(h.state().pendingSync(), 0);
        QCOMPARE(h.server.last(QStringLiteral("sync")).answers().size(), 2);
        QTRY_VERIFY(h.outboxRecords().isEmpty());
        // Once synced, only S1's records leave the outbox, and OTHER's single record remains.
        QCOMPARE(h.outboxRecords(QStringLiteral("OTHER")).size(), 1);
    }

    void resumePastTheDurationForceSubmitsAtOnce()
    {
        PracticeHarness h;
        h.server.mode = QStringLiteral("timed");
        // 130 minutes is past the 120-minute default duration found in
        // timedStartShowsTheServerClock.
        h.server.serverElapsedSeconds = 130 * 60;
        h.server.on(QStringLiteral("current"), [&](const PracticeRequest &) {
            return CannedReply{200, currentReply(h.server, QJsonObject{})};
        });
        QVERIFY(await(h.notifier->resumeSession()));
        // Resume force-submits exactly once and then shows a completed session with zero seconds
        // left and the timer stopped.
        QCOMPARE(h.server.count(QStringLiteral("force-submit")), 1);
        QVERIFY(h.state().isComplete());
        QCOMPARE(h.state().secondsRemaining(), 0);
        QVERIFY(!h.state().timerRunning());
    }

    // A guest resume with no stored key fails before sending anything. The three non-guest rows
    // each send one current request and get the same "no active practice" text: a refusal, a
    // completed session and a reply with no question.
    void resumeFindsNothing_data()
    {
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        const QString none = QStringLiteral("There is no active practice to resume.");
        // The earlier start in the test is not a demo start, so no demo key has been stored.
        QTest::newRow("guest without a stored key") << true << QJsonObject{}
                                                    << "No saved demo session to resume." << 0;
        QTest::newRow("no session") << false << QJsonObject{{QStringLiteral("success"), false}} << none << 1;
        QTest::newRow("completed session")
            << false
            << QJsonObject{{QStringLiteral("success"), true},
                           {QStringLiteral("session"), QJsonObject{{QStringLiteral("is_completed"), true}}},
                           {QStringLiteral("question"), QJsonObject{}}}
            << none << 1;
        QTest::newRow("question missing")
            << false
            << QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("session"), QJsonObject{}}} << none << 1;
    }
    void resumeFindsNothing()
    {
        QFETCH(bool, guest);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, error);
        QFETCH(int, requests);
        PracticeHarness h;
        // A session is started first, so the test can show that a failed resume forgets it.
        QVERIFY(h.start());
        h.server.on(QStringLiteral("current"), [=](const PracticeRequest &) { return CannedReply{200, reply}; });
        QVERIFY(!await(h.notifier->resumeSession(guest)));
        QCOMPARE(h.server.count(QStringLiteral("current")), requests);
        QCOMPARE(h.state().error(), error);
        QVERIFY(!h.state().loading());
        QVERIFY(!h.state().sessionId()); // the earlier session was forgotten
        QVERIFY(!h.notifier->session());
    }

    void guestSessionCarriesItsKey()
    {
        PracticeHarness h;
        // The first demo start stores the key G1 and the chosen mode. Its request carries no
        // X-Demo-Session header because no key existed yet.
        QVERIFY(await(h.notifier->startDemo(QStringLiteral("untimed"))));
        QCOMPARE(DemoStorage::key(), QStringLiteral("G1"));
        QCOMPARE(h.preferences->getString(QStringLiteral("demo_guest_mode")), QStringLiteral("untimed"));
        QCOMPARE(h.state().demoKey(), QStringLiteral("G1"));
        QVERIFY(h.state().guest());
        QCOMPARE(h.server.last(QStringLiteral("demo")).header("X-Demo-Session"), QByteArray());

        // The guest's background pack load sends the key as the demo_session query item.
        QTRY_COMPARE(h.server.count(QStringLiteral("pack")), 1);
        QCOMPARE(h.server.last(QStringLiteral("pack")).query.queryItemValue(QStringLiteral("demo_session")),
                 QStringLiteral("G1"));
        await(h.notifier->answer(QStringLiteral("A")));
        // Moving the clock by flushDelay makes the waiting answer go out as a sync, which carries
        // the key as a header.
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.count(QStringLiteral("sync")), 1);
        QCOMPARE(h.server.last(QStringLiteral("sync")).header("X-Demo-Session"), QByteArray("G1"));

        // The next demo start sends the stored key; the guest resume uses it too.
        h.notifier->reset();
        QVERIFY(await(h.notifier->startDemo(QStringLiteral("timed"))));
        QCOMPARE(h.server.last(QStringLiteral("demo")).header("X-Demo-Session"), QByteArray("G1"));
        h.server.on(QStringLiteral("current"), [&](const PracticeRequest &) {
            return CannedReply{200, currentReply(h.server, QJsonObject{})};
        });
        // The guest resume sends the stored key as the demo_session query item and adopts the
        // session as a guest.
        QVERIFY(await(h.notifier->resumeSession(true)));
        QCOMPARE(h.server.last(QStringLiteral("current")).query.queryItemValue(QStringLiteral("demo_session")),
                 QStringLiteral("G1"));
        QVERIFY(h.state().guest());
    }

    void lateRepliesNeverTouchALeftSession()
    {
        PracticeHarness h;
        // The background Physics pack is held so its reply arrives only after the session has been
        // left.
        h.server.hold(QStringLiteral("pack"));
        QVERIFY(await(h.notifier->startPractice(h.server.mode, std::nullopt, QStringLiteral("government"),
                                                    QStringLiteral("English"), 2019)));
        QTRY_COMPARE(h.server.heldCount(), 1); // Physics is on its way
        h.notifier->reset();
        QSignalSpy published(h.notifier.get(), &PracticeNotifier::stateChanged);
        // Holding stops and the held pack is released after reset, so its reply lands on a
        // notifier with no session.
        h.server.hold(QStringLiteral("pack"), false);
        h.server.release();
        PracticeHarness::settle(100);
        // The late reply publishes nothing and leaves the state at its default.
        QCOMPARE(published.size(), 0);
        QCOMPARE(h.state(), PracticeState());
    }

    void disposalWhileRequestsAreInFlight()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        h.server.hold(QStringLiteral("sync"));
        h.server.hold(QStringLiteral("force-submit"));
        // After flushDelay the answer's sync is sent and held, so one request is in flight.
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.heldCount(), 1);
        // The forced submit is never awaited. It is the second held request.
        auto finishing = h.notifier->forceSubmit();
        QTRY_COMPARE(h.server.heldCount(), 2);
        // The notifier is destroyed while both requests are still held.
        h.notifier.reset();
        // Each release lets one held request go through, so two calls free both.
        h.server.release();
        h.server.release();
        PracticeHarness::settle(100);
        // Nothing was acknowledged after disposal: the answer waits in the outbox.
        QCOMPARE(h.outboxRecords().size(), 1);
    }

    void packImagesAreQueuedOncePerSession()
    {
        PracticeHarness h;
        // Every pack served gets a first question whose text has a markdown image and an
        // upper-case IMG tag with single quotes.
        h.server.on(QStringLiteral("pack"), [&](const PracticeRequest &r) {
            const QJsonObject pack = PracticeServer::withFirstQuestion(
                h.server.packFor(r.query.queryItemValue(QStringLiteral("subject"))), [](QJsonObject &q) {
                    q.insert(QStringLiteral("question_text"),
                             QStringLiteral("![a](https://cdn.example/a.png) <IMG SRC='https://cdn.example/b.png'>"));
                });
            return CannedReply{200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("pack"), pack}}};
        });
        // The start pack's first question gets a.png in its explanation, so a.png appears in both
        // the English and the Physics packs.
        h.server.on(QStringLiteral("start"), [&](const PracticeRequest &) {
            return CannedReply{200, h.server.startReply(PracticeServer::withFirstQuestion(
                                        h.server.packFor(QStringLiteral("English")), [](QJsonObject &q) {
                                            q.insert(QStringLiteral("explanation"),
                                                     QStringLiteral("![a](https://cdn.example/a.png)"));
                                        }))};
        });
        QVERIFY(h.start());
        QVERIFY(h.notifier->hasNewImages());
        // Both URL forms are found, and a.png is listed once even though it appears in two packs.
        QCOMPARE(h.notifier->takeNewImageUrls(),
                 (QStringList{QStringLiteral("https://cdn.example/a.png"), QStringLiteral("https://cdn.example/b.png")}));
        // Taking the URLs empties the queue, so a second take returns nothing.
        QVERIFY(!h.notifier->hasNewImages());
        QVERIFY(h.notifier->takeNewImageUrls().isEmpty());
    }

    // The history screens keep what they fetched for the run; a session finished through the app-wide
    // controller drops it, so the new session is listed the next time the history is shown.
    void finishingDropsTheHistory()
    {
        PracticeHarness h;
        // The shared ApiClient is pointed at the harness server and storage, so the app-wide
        // notifier and the history query talk to it.
        ApiClient::Config config;
        config.baseUrl = h.server.baseUrl();
        config.connectTimeout = std::chrono::milliseconds(2000);
        config.receiveTimeout = std::chrono::milliseconds(5000);
        config.storage = &h.storage;
        ApiClient::configureForTesting(config);

        PastResultsQuery *history = PastResultsQuery::forList();
        // load runs asynchronously, so QTRY polls until the query reaches its error state.
        history->load(); // this server has no history: the query settles on its error
        QTRY_COMPARE(history->state(), PastResultsQuery::State::Error);

        // The app-wide instance is used, not h.notifier.
        PracticeNotifier *app = PracticeNotifier::instance();
        QVERIFY(await(app->startPractice(QStringLiteral("untimed"), std::nullopt, QStringLiteral("government"),
                                         h.server.subjects.value(0), 2019)));
        // Starting a session leaves the history query in its error state.
        QCOMPARE(history->state(), PastResultsQuery::State::Error); // starting and answering keep it
        await(app->answer(QStringLiteral("A")));
        QCOMPARE(history->state(), PastResultsQuery::State::Error);
        await(app->forceSubmit());
        QVERIFY(app->state().results());
        // Finishing with results puts the history query back to Idle, so it will fetch again.
        QCOMPARE(history->state(), PastResultsQuery::State::Idle);

        // Showing the results again (a redraw, a reset) does not count as another finish.
        history->load();
        // Loading again returns to Error, which sets up the check that reset does not count as a
        // finish.
        QTRY_COMPARE(history->state(), PastResultsQuery::State::Error);
        app->reset();
        QCOMPARE(history->state(), PastResultsQuery::State::Error);

        // The shared instance is deleted and the test configuration cleared, so later tests start
        // without them.
        delete app;
        ApiClient::configureForTesting({});
    }
};

// Builds main with a QCoreApplication and no GUI. The .moc include below is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestPracticeController)
#include "tst_practice_controller.moc"
