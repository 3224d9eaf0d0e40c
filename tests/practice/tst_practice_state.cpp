// The session model: the published state's copy rules, the local clock and the question view.

#include "models/practice/PracticeState.h"
#include "providers/practice/LocalSession.h"
#include "support/FakeClock.h"

#include <QTest>

using namespace tuvek;
using namespace std::chrono;
using tuvek::test::FakeClock;

namespace {

// The text "Question <id>" lets a test tell which of several questions the view picked; option B
// is the one the tests answer with.
PackQuestion question(qint64 id)
{
    PackQuestion q;
    q.id = id;
    q.questionText = QStringLiteral("Question %1").arg(id);
    q.options = {{QStringLiteral("A"), QStringLiteral("one")}, {QStringLiteral("B"), QStringLiteral("two")}};
    return q;
}

// Session S1 with subject order English then Physics and English current, so the view reports
// subject 1 of 2. The duration and server-reported elapsed time set the timer.
LocalSession::Facts facts(const QString &mode, int durationMinutes, seconds serverElapsed)
{
    LocalSession::Facts f;
    f.sessionId = QStringLiteral("S1");
    f.mode = mode;
    f.subjectOrder = {QStringLiteral("English"), QStringLiteral("Physics")};
    f.subject = QStringLiteral("English");
    f.examDurationMinutes = durationMinutes;
    f.serverElapsed = serverElapsed;
    return f;
}

} // namespace

// Each test builds its own FakeClock, so time moves only when advance or shiftWallClock is called.
class TestPracticeState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Timeline in ms: the 700 ms one-shot fires at 700 and the one-second ticker at 1000 and 2000,
    // while the 2500 ms sleep is still pending at 2400. Re-armed at 2400, the one-shot is due at
    // 3100. The next 700 ms then ends the sleep at 2500, ticks at 3000 and fires the one-shot at
    // 3100, all in due order.
    void fakeClockFiresDueTimersInOrder()
    {
        FakeClock clock;
        QList<std::pair<QString, qint64>> fired;
        auto at = [&](const QString &name) {
            // name is copied into the slot because at's parameter refers to a temporary that is
            // gone when the slot runs. The recorded time is the fake monotonic clock in
            // milliseconds.
            return [&fired, &clock, name] {
                fired.append({name, duration_cast<milliseconds>(clock.monotonic()).count()});
            };
        };
        auto ticker = clock.periodic(seconds(1));
        QObject::connect(ticker.get(), &ClockTimer::timeout, at(QStringLiteral("tick")));
        auto debounce = clock.singleShot(milliseconds(700));
        QObject::connect(debounce.get(), &ClockTimer::timeout, at(QStringLiteral("debounce")));
        bool slept = false;
        auto sleeper = [](Clock *c, bool *done) -> QCoro::Task<> {
            co_await c->sleep(milliseconds(2500));
            *done = true;
        };
        // Kept in a variable so the sleeping coroutine lives until the clock reaches its wake-up
        // time.
        auto sleeping = sleeper(&clock, &slept);

        const QDateTime start = clock.now();
        clock.advance(milliseconds(2400));
        QCoreApplication::processEvents();
        QVERIFY(!slept);
        debounce->start(milliseconds(700)); // re-armed at 2.4 s
        clock.advance(milliseconds(700));
        QTRY_VERIFY(slept); // resumed from the event loop
        const QList<std::pair<QString, qint64>> expected{
            {QStringLiteral("debounce"), 700}, {QStringLiteral("tick"), 1000}, {QStringLiteral("tick"), 2000},
            {QStringLiteral("tick"), 3000}, {QStringLiteral("debounce"), 3100}};
        QCOMPARE(fired, expected);
        // now() moves with advance: 2400 + 700 = 3100 ms.
        QCOMPARE(start.msecsTo(clock.now()), 3100);
        ticker->stop();
        // A stopped ticker stays silent however far the clock moves.
        clock.advance(seconds(5));
        QCOMPARE(fired.size(), expected.size());
    }

    void copyWithKeepsReplacesAndClears()
    {
        // Session S1 with demo key G1 as a guest; copyWith must carry these through untouched.
        const PracticeState adopted = PracticeState::adopted(QStringLiteral("S1"), QStringLiteral("G1"), true);
        PracticeState s = adopted.copyWith({.error = QStringLiteral("boom"),
                                            .errorCode = QStringLiteral("active_session"),
                                            .lastAnswerLetter = QStringLiteral("B"),
                                            .lastAnswerCorrect = false,
                                            .lastExplanation = QStringLiteral("why")});
        QCOMPARE(s.sessionId(), QStringLiteral("S1"));
        QCOMPARE(s.demoKey(), QStringLiteral("G1"));
        QVERIFY(s.guest());

        // Values not given keep the old ones.
        const PracticeState kept = s.copyWith({.pendingSync = 3});
        QCOMPARE(kept.error(), QStringLiteral("boom"));
        QCOMPARE(kept.lastAnswerLetter(), QStringLiteral("B"));
        QCOMPARE(kept.pendingSync(), 3);

        // The clear flags win over values given in the same call.
        const PracticeState cleared = kept.copyWith({.error = QStringLiteral("new"),
                                                     .lastAnswerLetter = QStringLiteral("C"),
                                                     .clearError = true,
                                                     .clearAnswerFeedback = true});
        QCOMPARE(cleared.error(), std::nullopt);
        QCOMPARE(cleared.errorCode(), std::nullopt);
        QCOMPARE(cleared.lastAnswerLetter(), std::nullopt);
        QCOMPARE(cleared.lastAnswerCorrect(), std::nullopt);
        QCOMPARE(cleared.lastExplanation(), std::nullopt);
        QCOMPARE(cleared.pendingSync(), 3);
        QCOMPARE(cleared.sessionId(), QStringLiteral("S1"));

        // An empty update returns a state equal to the original.
        QCOMPARE(PracticeState(), PracticeState().copyWith({}));
        QVERIFY(!PracticeState().sessionId());
    }

    void remainingFromServerClock_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("serverElapsed");
        QTest::addColumn<int>("expectedSeconds");
        QTest::addColumn<bool>("expired");
        // With 120 minutes, i.e. 7200 s: using 119 min 30 s leaves 30 s. Using exactly 7200 s
        // already counts as expired, and going past the end clamps to 0. Untimed modes report 0
        // and never expire.
        QTest::newRow("thirty seconds left") << "timed" << (119 * 60 + 30) << 30 << false;
        QTest::newRow("fresh") << "timed" << 0 << 7200 << false;
        QTest::newRow("exactly used up") << "timed" << 7200 << 0 << true;
        QTest::newRow("past the duration") << "timed" << 9000 << 0 << true;
        QTest::newRow("untimed") << "untimed" << 9000 << 0 << false;
        QTest::newRow("untimed without solutions") << "untimed_solution" << 0 << 0 << false;
    }
    void remainingFromServerClock()
    {
        QFETCH(QString, mode);
        QFETCH(int, serverElapsed);
        QFETCH(int, expectedSeconds);
        QFETCH(bool, expired);
        FakeClock clock;
        const LocalSession session(&clock, facts(mode, 120, seconds(serverElapsed)));
        QCOMPARE(session.secondsRemaining(), expectedSeconds);
        QCOMPARE(session.expired(), expired);
        // The fake clock has not moved, so elapsed is exactly the server's figure.
        QCOMPARE(session.elapsed(), microseconds(seconds(serverElapsed)));
    }

    // Starting from 60 s of server time, 10 s on the clock gives 70 s. Setting the wall clock back
    // an hour takes nothing off, because a monotonic stopwatch keeps counting.
    void wallClockSetBackDoesNotGiveTimeBack()
    {
        FakeClock clock;
        const LocalSession session(&clock, facts(QStringLiteral("timed"), 120, seconds(60)));
        clock.advance(seconds(10));
        QCOMPARE(session.elapsed(), microseconds(seconds(70)));

        clock.shiftWallClock(hours(-1));
        QCOMPARE(session.elapsed(), microseconds(seconds(70)));
        clock.advance(milliseconds(5500));
        QCOMPARE(session.elapsed(), microseconds(milliseconds(75500)));
        // 7200 − 75.5 = 7124.5 s left, shown as 7124, so the remaining seconds round down.
        QCOMPARE(session.secondsRemaining(), 7200 - 76);

        // Forward again: the wall clock is now ahead of the stopwatch and wins.
        clock.shiftWallClock(hours(1) + minutes(2));
        // The net shift is back 1 h, then forward 1 h 2 min, so wall time runs 120 s past the
        // stopwatch: 75.5 + 120 = 195.5 s.
        QCOMPARE(session.elapsed(), microseconds(milliseconds(75500 + 120000)));
    }

    // A one-minute session: at 59.999999 s the whole-second remainder is already 0, yet the
    // session is not expired. Only the last microsecond expires it, so expiry compares
    // microseconds, not whole seconds.
    void elapsedKeepsMicroseconds()
    {
        FakeClock clock;
        const LocalSession session(&clock, facts(QStringLiteral("timed"), 1, seconds(0)));
        clock.advance(microseconds(59'999'999));
        QVERIFY(!session.expired());
        QCOMPARE(session.secondsRemaining(), 0);
        clock.advance(microseconds(1));
        QVERIFY(session.expired());
    }

    void questionView_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("hasPrevious");
        QTest::addColumn<bool>("hasNext");
        QTest::newRow("first") << 0 << 1 << false << true;
        QTest::newRow("middle") << 1 << 2 << true << true;
        QTest::newRow("last") << 2 << 3 << true << false;
        // Out-of-range indices clamp to the pack: 9 shows question 3 and −4 shows question 1.
        QTest::newRow("beyond the end gives the last") << 9 << 3 << true << false;
        QTest::newRow("negative gives the first") << -4 << 1 << false << true;
    }
    void questionView()
    {
        QFETCH(int, index);
        QFETCH(int, number);
        QFETCH(bool, hasPrevious);
        QFETCH(bool, hasNext);
        FakeClock clock;
        LocalSession session(&clock, facts(QStringLiteral("untimed"), 120, seconds(0)));
        // Three English questions, 101 to 103; the answer stored at id 100 + number marks the
        // shown question as answered B.
        session.packs.insert(QStringLiteral("English"), {question(101), question(102), question(103)});
        session.subjectsCompleted = {QStringLiteral("Physics")};
        session.answers.insert(100 + number, LocalAnswer{QStringLiteral("B")});
        session.index = index;

        const std::optional<Question> q = session.buildQuestion();
        QVERIFY(q);
        QCOMPARE(q->number, number);
        QCOMPARE(q->total, 3);
        QCOMPARE(q->text, QStringLiteral("Question %1").arg(100 + number));
        QCOMPARE(q->options.size(), 2);
        QCOMPARE(q->options.at(1).letter, QStringLiteral("B"));
        QCOMPARE(q->hasPrevious, hasPrevious);
        QCOMPARE(q->hasNext, hasNext);
        QCOMPARE(q->selectedLetter, QStringLiteral("B"));
        QCOMPARE(q->subjectNumber, 1);
        QCOMPARE(q->subjectCount, 2);
        QCOMPARE(q->completedSubjects, QStringList{QStringLiteral("Physics")});
        QCOMPARE(q->mode, QStringLiteral("untimed"));
        QVERIFY(!q->isTimed());
    }

    void questionViewEdges()
    {
        FakeClock clock;
        LocalSession session(&clock, facts(QStringLiteral("timed"), 120, seconds(0)));
        // A timed session whose current subject, English, has no pack has nothing to show.
        QVERIFY(!session.buildQuestion()); // no pack loaded

        // A subject missing from the order has number 0; an unanswered question has no letter.
        session.subject = QStringLiteral("Biology");
        session.packs.insert(QStringLiteral("Biology"), {question(7)});
        const std::optional<Question> q = session.buildQuestion();
        QVERIFY(q);
        QCOMPARE(q->subjectNumber, 0);
        QCOMPARE(q->selectedLetter, std::nullopt);
        QVERIFY(q->isTimed());
    }
};

QTEST_GUILESS_MAIN(TestPracticeState)
#include "tst_practice_state.moc"
