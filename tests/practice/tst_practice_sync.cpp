// Background sync and timing of the practice controller: the debounce, the periodic sync, coalescing of
// runs, acknowledgement, server-closed sessions, expiry with retried forced submission, lifecycle.

#include "tst_practice_controller_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;
using namespace std::chrono;

namespace {

// Operation names under which the harness server counts and records requests.
const QString kSync = QStringLiteral("sync");
const QString kForce = QStringLiteral("force-submit");
// Error text the state shows when a request cannot reach the server; the expiry test counts
// failures by it.
const QString kNoConnection = QStringLiteral(
    "No connection. Your answers are saved on this computer. Try again when you are online.");

// Turns each answer into "question_id=answer" in array order, so {"question_id":101,"answer":"B"}
// becomes "101=B" and whole syncs compare as short lists.
QStringList letters(const QJsonArray &answers)
{
    QStringList out;
    for (const QJsonValue &a : answers)
        out.append(QStringLiteral("%1=%2").arg(a.toObject().value(QLatin1String("question_id")).toInt())
                       .arg(a.toObject().value(QLatin1String("answer")).toString()));
    return out;
}

// Runs well past the debounce and two periodic syncs; no further sync request may go out.
void expectNoFurtherSyncs(PracticeHarness &h, int syncs)
{
    // 20 s covers the 700 ms debounce and two periodic syncs, which run eight seconds apart here.
    h.clock.advance(seconds(20));
    PracticeHarness::settle();
    QCOMPARE(h.server.count(kSync), syncs);
}

} // namespace

class TestPracticeSync : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Ten answer-and-move pairs 50 ms apart put the last move at 450 ms, and 650 ms more reaches
    // 450 + 700. Exactly one sync then carries all ten answers, 101 through 110, and position
    // index 10.
    void tenAnswersWithinHalfASecondMakeOneSync()
    {
        PracticeHarness h;
        h.server.questionsPerSubject = 12;
        QVERIFY(h.start(QStringLiteral("untimed_solution")));
        for (int i = 0; i < 10; ++i) {
            await(h.notifier->answer(QStringLiteral("B")));
            await(h.notifier->next());
            h.clock.advance(milliseconds(50));
        }
        QCOMPARE(h.server.count(kSync), 0);
        h.clock.advance(milliseconds(650)); // 700 ms after the last move
        QTRY_COMPARE(h.server.count(kSync), 1);
        const PracticeRequest sync = h.server.last(kSync);
        QCOMPARE(sync.json().value(QLatin1String("session_id")).toString(), QStringLiteral("S1"));
        QCOMPARE(sync.answers().size(), 10);
        for (const QJsonValue &a : sync.answers())
            QCOMPARE(a.toObject().keys(), (QStringList{"answer", "client_answered_at", "question_id"}));
        QCOMPARE(sync.answers().at(0).toObject().value(QLatin1String("question_id")).toInt(), 101);
        QCOMPARE(sync.answers().at(9).toObject().value(QLatin1String("question_id")).toInt(), 110);
        QCOMPARE(sync.position().value(QLatin1String("question_index")).toInt(), 10);
        QCOMPARE(sync.position().value(QLatin1String("subject")).toString(), QStringLiteral("English"));
        // Once the sync is acknowledged, the pending count drops to zero and the outbox is
        // emptied.
        QTRY_COMPARE(h.state().pendingSync(), 0);
        QVERIFY(h.outboxRecords().isEmpty());

        // Nothing left to tell: the following periodic syncs stay silent.
        expectNoFurtherSyncs(h, 1);
    }

    // Every answer and every move re-arms the 700 ms debounce: answers and moves 400 ms apart, spread
    // over 1.6 seconds, make no sync while they go on and exactly one once they stop.
    void debounceWaitsForTheLastAnswerOrMove()
    {
        // Trace: B at 0, next at 400, C at 800 on 102, next at 1200, C at 1600 on 103. The sync
        // waits until 1600 + 700 = 2300 ms and not a millisecond less.
        PracticeHarness h;
        h.server.questionsPerSubject = 12;
        QVERIFY(h.start(QStringLiteral("untimed_solution")));
        const int before = h.server.count(kSync);
        await(h.notifier->answer(QStringLiteral("B")));
        for (int step = 1; step <= 4; ++step) {
            h.clock.advance(milliseconds(400));
            PracticeHarness::settle(20);
            QCOMPARE(h.server.count(kSync), before);
            if (step % 2 == 1)
                await(h.notifier->next());
            else
                await(h.notifier->answer(QStringLiteral("C")));
        }
        h.clock.advance(milliseconds(699));
        PracticeHarness::settle(20);
        QCOMPARE(h.server.count(kSync), before);
        h.clock.advance(milliseconds(1));
        QTRY_COMPARE(h.server.count(kSync), before + 1);
        QCOMPARE(letters(h.server.last(kSync).answers()), (QStringList{"101=B", "102=C", "103=C"}));
        QCOMPARE(h.server.last(kSync).position().value(QLatin1String("question_index")).toInt(), 2);
        expectNoFurtherSyncs(h, before + 1);
    }

    // A second answer to the same question replaces the first record, so only C is sent.
    void answeringTwiceKeepsOneRecord()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        await(h.notifier->answer(QStringLiteral("C")));
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.count(kSync), 1);
        QCOMPARE(letters(h.server.last(kSync).answers()), QStringList{"101=C"});
    }

    void onlyAMoveOrAnAnswerIsReported_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("syncs");
        QTest::newRow("a move without an answer") << true << 1;
        QTest::newRow("no answer and no move") << false << 0;
    }
    // A move alone earns a sync with an empty answers array and index 1. With neither an answer
    // nor a move, nothing is sent even across two periodic syncs.
    void onlyAMoveOrAnAnswerIsReported()
    {
        QFETCH(bool, move);
        QFETCH(int, syncs);
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        if (move)
            await(h.notifier->next());
        h.clock.advance(seconds(17)); // the debounce and two periodic syncs
        PracticeHarness::settle(100);
        QCOMPARE(h.server.count(kSync), syncs);
        if (move) {
            const PracticeRequest sync = h.server.last(kSync);
            QVERIFY(sync.json().value(QLatin1String("answers")).isArray());
            QCOMPARE(sync.answers().size(), 0);
            QCOMPARE(sync.position().value(QLatin1String("question_index")).toInt(), 1);
            QCOMPARE(sync.position().value(QLatin1String("subjects_completed")).toArray().size(), 0);
        }
    }

    // The debounced sync at 700 ms fails with 500, and the record stays with no error shown. 700 +
    // 7299 ms is still short of the periodic sync; the last millisecond reaches it at 8 s, and it
    // resends B.
    void periodicSyncRetriesWhatFailed()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        h.server.on(kSync, [](const PracticeRequest &) { return CannedReply{500, QJsonObject{}}; });
        await(h.notifier->answer(QStringLiteral("B")));
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.count(kSync), 1);
        PracticeHarness::settle();
        QCOMPARE(h.outboxRecords().size(), 1); // a failed sync leaves everything in place
        QCOMPARE(h.state().error(), std::nullopt);

        h.server.on(kSync, [](const PracticeRequest &) {
            return CannedReply{200, QJsonObject{{QStringLiteral("success"), true}}};
        });
        h.clock.advance(milliseconds(7299));
        PracticeHarness::settle();
        QCOMPARE(h.server.count(kSync), 1);
        h.clock.advance(milliseconds(1)); // the eighth tick
        QTRY_COMPARE(h.server.count(kSync), 2);
        QCOMPARE(letters(h.server.last(kSync).answers()), QStringList{"101=B"});
        QTRY_VERIFY(h.outboxRecords().isEmpty());
        QTRY_COMPARE(h.state().pendingSync(), 0);
    }

    void serverClosedSessionIsForceSubmittedOnce_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::newRow("session_completed")
            << QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), QStringLiteral("session_completed")}};
        QTest::newRow("results in a refusal")
            << QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("results"), QJsonObject{}}};
    }
    // Either reply shape ends the session through one forced submission carrying the outbox
    // answers. Afterwards the results are in the state, the outbox is empty, and neither a sync
    // nor another forced submission follows.
    void serverClosedSessionIsForceSubmittedOnce()
    {
        QFETCH(QJsonObject, reply);
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        h.server.on(kSync, [=](const PracticeRequest &) { return CannedReply{200, reply}; });
        await(h.notifier->answer(QStringLiteral("B")));
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_VERIFY(h.state().isComplete());
        QCOMPARE(h.server.count(kSync), 1);
        QCOMPARE(h.server.count(kForce), 1);
        QCOMPARE(letters(h.server.last(kForce).answers()), QStringList{"101=B"});
        QVERIFY(h.state().results());
        QCOMPARE(h.state().pendingSync(), 0);
        QVERIFY(h.outboxRecords().isEmpty());

        expectNoFurtherSyncs(h, 1);
        QCOMPARE(h.server.count(kForce), 1);
    }

    // Two answers sit in the outbox when the server goes offline. When the two-hour timer runs
    // out, the forced submission fails and is retried every 5 s of monotonic time until the server
    // is back.
    void expiredOfflineSessionRetriesEveryFiveSeconds()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        await(h.notifier->next());
        await(h.notifier->answer(QStringLiteral("C")));
        QTRY_COMPARE(h.outboxRecords().size(), 2);
        h.server.goOffline();

        int failures = 0;
        int attempts = 0;
        bool wasLoading = false;
        // An attempt is a change into loading; a failure is a change out of loading with the
        // no-connection error.
        connect(h.notifier.get(), &PracticeNotifier::stateChanged, this, [&] {
            const PracticeState &s = h.state();
            if (s.loading() && !wasLoading)
                ++attempts;
            if (!s.loading() && wasLoading && s.error() == kNoConnection)
                ++failures;
            wasLoading = s.loading();
        });

        h.clock.advance(minutes(119) + seconds(59));
        QCOMPARE(attempts, 0);
        QCOMPARE(h.state().secondsRemaining(), 1);
        h.clock.advance(seconds(1)); // time is up: the forced submission starts at once
        // The attempt starts inside advance itself, before the event loop runs.
        QCOMPARE(attempts, 1);
        QCOMPARE(h.state().secondsRemaining(), 0);
        QVERIFY(!h.state().timerRunning());
        QTRY_COMPARE(failures, 1);
        // Retries keep their pace even when the wall clock is set back.
        h.clock.shiftWallClock(hours(-1));

        for (int second = 1; second <= 4; ++second) {
            h.clock.advance(seconds(1));
            PracticeHarness::settle(20);
        }
        // Four seconds after the failure no retry has started; the fifth second brings the second
        // attempt, even with the wall clock set back an hour.
        QCOMPARE(attempts, 1);
        h.clock.advance(seconds(1));
        QCOMPARE(attempts, 2);
        QTRY_COMPARE(failures, 2);
        // A failed forced submission keeps both the outbox records and the session.
        QCOMPARE(h.outboxRecords().size(), 2);
        QVERIFY(h.notifier->session());

        h.server.goOnline();
        h.clock.advance(seconds(5));
        QCOMPARE(attempts, 3);
        QTRY_VERIFY(h.state().isComplete());
        // The offline attempts never reached the server, so it records only the successful forced
        // submission, with both answers.
        QCOMPARE(h.server.count(kForce), 1);
        QCOMPARE(letters(h.server.last(kForce).answers()), (QStringList{"101=B", "102=C"}));
        QVERIFY(h.outboxRecords().isEmpty());
        QCOMPARE(h.state().error(), std::nullopt);
    }

    void answerChangedDuringSyncSurvivesIt_data()
    {
        QTest::addColumn<int>("laterMs");
        QTest::newRow("100 ms later") << 100;
        QTest::newRow("at the same wall-clock time") << 0;
    }
    // The sync carrying B is held while D replaces B on the same question, and the acknowledgement
    // of B must leave D in the outbox. In the second row the wall clock goes back by the flush
    // delay, so D carries the same wall-clock time as B.
    void answerChangedDuringSyncSurvivesIt()
    {
        QFETCH(int, laterMs);
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        h.server.hold(kSync);
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.heldCount(), 1);

        h.clock.advance(milliseconds(laterMs));
        if (laterMs == 0) // the wall clock was set back to the very millisecond of the first answer
            h.clock.shiftWallClock(-PracticeNotifier::flushDelay);
        await(h.notifier->answer(QStringLiteral("D"))); // same question, newer answer
        // D replaces the single record in place.
        QTRY_COMPARE(h.outboxRecords().value(0).answer, QStringLiteral("D"));
        h.server.hold(kSync, false);
        h.server.release();
        PracticeHarness::settle(100);
        // The acknowledgement of "B" does not remove "D".
        QCOMPARE(h.outboxRecords().size(), 1);
        QCOMPARE(h.outboxRecords().value(0).answer, QStringLiteral("D"));
        QCOMPARE(h.state().pendingSync(), 1);

        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.count(kSync), 2);
        // The first sync carried B; the one after the next debounce carries only D.
        QCOMPARE(letters(h.server.requests(kSync).at(0).answers()), QStringList{"101=B"});
        QCOMPARE(letters(h.server.requests(kSync).at(1).answers()), QStringList{"101=D"});
        QTRY_VERIFY(h.outboxRecords().isEmpty());
    }

    // While the first sync is held, two more answers and two debounces send nothing further. After
    // the release exactly one more sync follows, with only the answers not yet acknowledged
    // (102=C, 103=A) and index 2.
    void changesDuringAnInFlightSyncMakeOneMorePass()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        h.server.hold(kSync);
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.heldCount(), 1);

        // Two further answers and two debounces while the request is in flight.
        await(h.notifier->next());
        await(h.notifier->answer(QStringLiteral("C")));
        h.clock.advance(PracticeNotifier::flushDelay);
        await(h.notifier->next());
        await(h.notifier->answer(QStringLiteral("A")));
        h.clock.advance(PracticeNotifier::flushDelay);
        PracticeHarness::settle();
        QCOMPARE(h.server.count(kSync), 1); // at most one request in flight

        h.server.hold(kSync, false);
        h.server.release();
        QTRY_COMPARE(h.server.count(kSync), 2);
        PracticeHarness::settle(100);
        QCOMPARE(h.server.count(kSync), 2);
        QCOMPARE(letters(h.server.last(kSync).answers()), (QStringList{"102=C", "103=A"}));
        QCOMPARE(h.server.last(kSync).position().value(QLatin1String("question_index")).toInt(), 2);
        QTRY_VERIFY(h.outboxRecords().isEmpty());
        QTRY_COMPARE(h.state().pendingSync(), 0);
    }

    void moveDuringAnInFlightSyncIsStillReported()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->next());
        h.server.hold(kSync);
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.heldCount(), 1);
        await(h.notifier->next()); // moved on while the first position is on its way
        h.server.hold(kSync, false);
        h.server.release();
        PracticeHarness::settle(100);
        // The release alone does not start a second sync for the move made meanwhile; the next
        // debounce sends index 2.
        QCOMPARE(h.server.count(kSync), 1);

        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.count(kSync), 2);
        QCOMPARE(h.server.last(kSync).position().value(QLatin1String("question_index")).toInt(), 2);
    }

    void lifecycleChanges()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        // Each application state maps to its own lifecycle value.
        QCOMPARE(lifecycleFromApplicationState(Qt::ApplicationActive), AppLifecycleState::Resumed);
        QCOMPARE(lifecycleFromApplicationState(Qt::ApplicationInactive), AppLifecycleState::Inactive);
        QCOMPARE(lifecycleFromApplicationState(Qt::ApplicationHidden), AppLifecycleState::Hidden);
        QCOMPARE(lifecycleFromApplicationState(Qt::ApplicationSuspended), AppLifecycleState::Paused);

        // Going to the background syncs at once instead of after the debounce.
        await(h.notifier->answer(QStringLiteral("B")));
        // Hiding sends the pending answer at once, so the debounce that expires later finds
        // nothing to send.
        h.notifier->onApplicationStateChanged(Qt::ApplicationHidden);
        QTRY_COMPARE(h.server.count(kSync), 1);
        QCOMPARE(letters(h.server.last(kSync).answers()), QStringList{"101=B"});
        h.clock.advance(PracticeNotifier::flushDelay);
        PracticeHarness::settle();
        QCOMPARE(h.server.count(kSync), 1);

        // Returning refreshes the countdown at once (here the wall clock moved on while suspended).
        QCOMPARE(h.state().secondsRemaining(), 7200); // no tick yet
        h.clock.shiftWallClock(minutes(10));
        h.notifier->onApplicationStateChanged(Qt::ApplicationActive);
        // The 700 ms spent in the debounce plus 600 s of wall clock gives 600.7 s elapsed. 7200 −
        // 600.7 = 6599.3 rounds down to 6599.
        QCOMPARE(h.state().secondsRemaining(), 7200 - 600 - 1);
    }

    void leaveSyncsThenResets()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        // leave sends the pending answer in one sync, then resets the state to default, drops the
        // session and empties the outbox; no sync follows.
        await(h.notifier->leave());
        QCOMPARE(h.server.count(kSync), 1);
        QCOMPARE(h.state(), PracticeState());
        QVERIFY(!h.notifier->session());
        QVERIFY(h.outboxRecords().isEmpty());
        expectNoFurtherSyncs(h, 1);
    }

    void leaveGivesUpWaitingAfterTwoSeconds()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        h.server.hold(kSync);
        // The leave task is kept unawaited, so the clock can move while it waits on the held sync.
        auto leaving = h.notifier->leave();
        QTRY_COMPARE(h.server.heldCount(), 1);
        QVERIFY(h.notifier->session());
        h.clock.advance(milliseconds(1999));
        QVERIFY(h.notifier->session());
        // At 2000 ms leave stops waiting for the acknowledgement and returns; the unsent record
        // stays in the outbox.
        h.clock.advance(milliseconds(1));
        await(std::move(leaving));
        QVERIFY(!h.notifier->session());
        QCOMPARE(h.outboxRecords().size(), 1); // kept for a later resume
        h.server.hold(kSync, false);
        h.server.release();
    }
};

QTEST_GUILESS_MAIN(TestPracticeSync)
#include "tst_practice_sync.moc"
