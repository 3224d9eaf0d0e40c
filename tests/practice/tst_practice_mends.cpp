// The practice controller where something lets it down: a listener that ends the session while an answer
// is published, answers whose write failed, signing out during a session, and a guest key that cannot
// be stored.

#include "tst_practice_controller_fixture.h"

#include "services/accounts/AuthService.h"
#include "services/accounts/SignOutHooks.h"
#include "services/practice/DemoStorage.h"
#include "support/ReadOnlyFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;
using namespace std::chrono;

namespace {

const QString kS1 = QStringLiteral("S1");

QStringList sent(const QJsonArray &answers)
{
    QStringList out;
    for (const QJsonValue &a : answers)
        out.append(QStringLiteral("%1=%2").arg(a.toObject().value(QLatin1String("question_id")).toInt())
                       .arg(a.toObject().value(QLatin1String("answer")).toString()));
    out.sort();
    return out;
}

QStringList stored(PracticeHarness &h)
{
    QStringList out;
    for (const OutboxRecord &r : h.outboxRecords())
        out.append(QStringLiteral("%1=%2").arg(r.questionId).arg(r.answer));
    out.sort();
    return out;
}

int requestsAfterStart(const PracticeServer &server)
{
    int n = 0;
    for (const QString &endpoint : {QStringLiteral("sync"), QStringLiteral("submit"), QStringLiteral("done"),
                                    QStringLiteral("force-submit"), QStringLiteral("pack")})
        n += server.count(endpoint);
    return n;
}

} // namespace

class TestPracticeMends : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answerSurvivesAResetDuringItsPublication()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        const int syncs = h.server.count(QStringLiteral("sync"));
        // A listener ends the session while the answer is being published.
        const QMetaObject::Connection resetting =
            connect(h.notifier.get(), &PracticeNotifier::stateChanged, this, [&] {
                if (h.state().lastAnswerLetter())
                    h.notifier->reset();
            });
        await(h.notifier->answer(QStringLiteral("B")));
        disconnect(resetting);
        QVERIFY(!h.notifier->session());
        QCOMPARE(h.state(), PracticeState());
        // The answer was given to the session before it ended: it waits in the outbox for a resume.
        QTRY_COMPARE(h.outboxRecords().size(), 1);
        const OutboxRecord stored = h.outboxRecords().constFirst();
        QCOMPARE(stored.sessionId, kS1);
        QCOMPARE(stored.questionId, 101);
        QCOMPARE(stored.answer, QStringLiteral("B"));
        // Nothing is synced for a session that is gone.
        h.clock.advance(PracticeNotifier::flushDelay);
        PracticeHarness::settle();
        QCOMPARE(h.server.count(QStringLiteral("sync")), syncs);
    }

    void savedIndicatorFollowsTheDisk()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        QCOMPARE(h.notifier->saveState(), SaveState::Saved);
        QSignalSpy saveStates(h.notifier.get(), &PracticeNotifier::saveStateChanged);
        await(h.notifier->answer(QStringLiteral("B")));
        // Back in the event loop before the disk has the answer: never "saved" before that.
        QCOMPARE(h.notifier->saveState(), SaveState::Saving);
        QVERIFY(!h.notifier->allSaved());
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Saved);
        QCOMPARE(stored(h), QStringList{QStringLiteral("101=B")});
        QCOMPARE(saveStates.size(), 2);
        QTRY_COMPARE(h.notifier->pendingSync(), 1);
    }

    void failedWriteIsKeptRetriedAndSubmitted()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Saved);
        // What the disk holds of the outbox (the file also keeps the candidate's place).
        auto storedOutbox = [&] { return Preferences(h.preferences->filePath()).getString(PracticeOutbox::storageKey); };
        const std::optional<QString> before = storedOutbox();

        // The disk fills up: the next answers stay on screen and in memory, marked unsaved.
        h.failOutboxWrites = true;
        await(h.notifier->next());
        await(h.notifier->answer(QStringLiteral("C")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Unsaved);
        QVERIFY(!h.notifier->allSaved());
        QCOMPARE(h.state().question()->selectedLetter, QStringLiteral("C"));
        QTRY_COMPARE(h.notifier->pendingSync(), 2);
        // Nothing already stored is damaged.
        QCOMPARE(storedOutbox(), before);
        QCOMPARE(stored(h), QStringList{QStringLiteral("101=B")});

        // The sync sends what is on disk only, and writes the unsaved answer again first (failing).
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.count(QStringLiteral("sync")), 1);
        QCOMPARE(sent(h.server.last(QStringLiteral("sync")).answers()), QStringList{QStringLiteral("101=B")});
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Unsaved);

        // The final submission carries the unsaved answer too.
        h.server.hold(QStringLiteral("force-submit"));
        auto finishing = h.notifier->forceSubmit();
        QTRY_COMPARE(h.server.heldCount(), 1);
        QCOMPARE(sent(h.server.last(QStringLiteral("force-submit")).answers()),
                 (QStringList{QStringLiteral("101=B"), QStringLiteral("102=C")}));
        h.server.release();
        await(std::move(finishing));
        QVERIFY(h.state().isComplete());
    }

    void unsavedAnswerIsWrittenOnTheNextAnswerOnceTheDiskRecovers()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        h.failOutboxWrites = true;
        await(h.notifier->answer(QStringLiteral("B")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Unsaved);
        h.failOutboxWrites = false;
        await(h.notifier->next());
        await(h.notifier->answer(QStringLiteral("D")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Saved);
        QCOMPARE(stored(h), (QStringList{QStringLiteral("101=B"), QStringLiteral("102=D")}));
        // A newer answer to a question replaces its unsaved one instead of being overwritten by it.
        h.failOutboxWrites = true;
        await(h.notifier->answer(QStringLiteral("A")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Unsaved);
        h.failOutboxWrites = false;
        await(h.notifier->answer(QStringLiteral("C")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Saved);
        PracticeHarness::settle();
        QCOMPARE(stored(h), (QStringList{QStringLiteral("101=B"), QStringLiteral("102=C")}));
    }

    // Leaving with an answer the disk refused (an injected failing writer, or a real read-only folder):
    // the answer is written again, and when the disk still refuses it, sent in a sync of its own. Only
    // when neither works is the session kept, with the number of answers that would be lost.
    void leavingSecuresAnswersTheDiskRefused_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<bool>("online");
        QTest::newRow("failing writer, online: sent") << false << true;
        QTest::newRow("failing writer, offline: kept") << false << false;
        QTest::newRow("read-only folder, online: sent") << true << true;
        QTest::newRow("read-only folder, offline: kept") << true << false;
    }

    void leavingSecuresAnswersTheDiskRefused()
    {
        QFETCH(bool, readOnlyFolder);
        QFETCH(bool, online);
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        await(h.notifier->answer(QStringLiteral("B")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Saved);
        h.clock.advance(PracticeNotifier::flushDelay);
        QTRY_COMPARE(h.server.count(QStringLiteral("sync")), 1);
        QTRY_COMPARE(h.notifier->pendingSync(), 0);

        std::optional<ReadOnlyFolder> folder;
        if (readOnlyFolder) {
            folder.emplace(h.dir.path());
            if (!folder->active())
                QSKIP("this system cannot make a folder read-only here");
        } else {
            h.failOutboxWrites = true;
        }
        await(h.notifier->next());
        await(h.notifier->answer(QStringLiteral("C")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Unsaved);
        QCOMPARE(h.notifier->unsavedAnswers(), 1);
        if (!online)
            h.server.goOffline();
        const int syncs = h.server.count(QStringLiteral("sync"));

        const int notSaved = await(h.notifier->leave());
        if (online) {
            QCOMPARE(notSaved, 0);
            QCOMPARE(h.state(), PracticeState());
            QVERIFY(!h.notifier->session());
            QCOMPARE(h.server.count(QStringLiteral("sync")), syncs + 2); // the usual one, then the one with it
            QCOMPARE(sent(h.server.last(QStringLiteral("sync")).answers()), QStringList{QStringLiteral("102=C")});
        } else {
            // Neither saved nor sent: said so, and the candidate is still on the question.
            QCOMPARE(notSaved, 1);
            QVERIFY(h.notifier->session());
            QCOMPARE(h.state().question()->selectedLetter, QStringLiteral("C"));
            QCOMPARE(h.notifier->saveState(), SaveState::Unsaved);
            // Once the connection is back, leaving sends it.
            h.server.goOnline();
            QCOMPARE(await(h.notifier->leave()), 0);
            QVERIFY(!h.notifier->session());
            QVERIFY(sent(h.server.last(QStringLiteral("sync")).answers()).contains(QStringLiteral("102=C")));
        }
    }

    // Left anyway, or signed out, with an answer neither saved nor sent: it is kept for the rest of the
    // run, and a resume of the session lays it over the session again and writes it once the disk takes
    // writes.
    void answerLeftUnsavedComesBackOnResume_data()
    {
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("left anyway") << false;
        QTest::newRow("signed out") << true;
    }

    void answerLeftUnsavedComesBackOnResume()
    {
        QFETCH(bool, signedOut);
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("timed")));
        h.failOutboxWrites = true;
        h.server.goOffline();
        await(h.notifier->answer(QStringLiteral("D")));
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Unsaved);
        if (signedOut) {
            await(h.notifier->signedOut());
        } else {
            QCOMPARE(await(h.notifier->leave()), 1);
            h.notifier->leaveUnsaved();
        }
        QVERIFY(!h.notifier->session());
        QVERIFY(h.outboxRecords().isEmpty());

        h.failOutboxWrites = false;
        h.server.goOnline();
        h.server.on(QStringLiteral("current"), [&](const PracticeRequest &) {
            QJsonObject body = h.server.startReply(h.server.packFor(h.server.subjects.value(0)));
            body.insert(QStringLiteral("session"), QJsonObject{{QStringLiteral("session_id"), h.server.sessionId}});
            return CannedReply{200, body};
        });
        QVERIFY(await(h.notifier->resumeSession()));
        QCOMPARE(h.state().question()->selectedLetter, QStringLiteral("D"));
        // Written again first, then sent with the sync that follows the adoption.
        QTRY_COMPARE(h.notifier->saveState(), SaveState::Saved);
        QTRY_VERIFY(h.server.count(QStringLiteral("sync")) > 0
                    && sent(h.server.last(QStringLiteral("sync")).answers()) == QStringList{QStringLiteral("101=D")});
    }

    void signingOutStopsTheSessionAndKeepsItsAnswers_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("log-out") << false;
        QTest::newRow("clearing after a forced logout") << true;
    }

    void signingOutStopsTheSessionAndKeepsItsAnswers()
    {
        QFETCH(bool, forced);
        PracticeHarness h;
        h.server.serverElapsedSeconds = 120 * 60 - 3; // three seconds left
        QVERIFY(h.start(QStringLiteral("timed")));
        h.notifier->watchSignOut();
        await(h.notifier->answer(QStringLiteral("B")));
        QTRY_COMPARE(h.outboxRecords().size(), 1);
        h.server.goOffline(); // the forced submissions at expiry keep failing
        h.clock.advance(seconds(3));
        QTRY_VERIFY(!h.state().loading());
        QVERIFY(h.state().error());

        await(h.notifier->answer(QStringLiteral("C"))); // expired: only the forced submission is tried
        AuthService auth(h.api.get(), &h.storage);
        if (forced)
            await(auth.clearLocal());
        else
            await(auth.logout());
        QTRY_COMPARE(h.state(), PracticeState());
        QVERIFY(!h.notifier->session());

        // Nothing more is sent for that session, whoever signs in next.
        h.server.goOnline();
        const int before = requestsAfterStart(h.server);
        h.clock.advance(seconds(30));
        PracticeHarness::settle();
        QCOMPARE(requestsAfterStart(h.server), before);
        // Its answers wait on disk under its own session for a later resume by the same candidate.
        QCOMPARE(stored(h), QStringList{QStringLiteral("101=B")});
        SignOutHooks::remove(QStringLiteral("practice"));
    }

    void signingOutLetsPendingWritesLand()
    {
        PracticeHarness h;
        QVERIFY(h.start(QStringLiteral("untimed")));
        await(h.notifier->answer(QStringLiteral("B")));
        // Signed out while the write is on its way: it lands before the controller resets.
        await(h.notifier->signedOut());
        QCOMPARE(h.state(), PracticeState());
        QCOMPARE(stored(h), QStringList{QStringLiteral("101=B")});
        QCOMPARE(h.server.count(QStringLiteral("sync")), 0);
    }

    void guestKeyThatCannotBeStoredIsKeptForTheRun()
    {
        PracticeHarness h;
        // A store whose folder cannot be made: every write fails, reads find nothing.
        QFile blocker(h.dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Preferences broken(h.dir.filePath(QStringLiteral("not-a-folder/prefs.json")));
        PracticeNotifier::Dependencies deps;
        deps.service = std::make_unique<PracticeService>(h.api.get());
        deps.outbox = h.outbox.get();
        deps.clock = &h.clock;
        deps.preferences = &broken;
        PracticeNotifier guest(std::move(deps));

        QVERIFY(await(guest.startDemo(QStringLiteral("untimed"))));
        QVERIFY(guest.session());
        QVERIFY(guest.error().contains(QStringLiteral("could not be saved")));
        QCOMPARE(DemoStorage::key(&broken), std::nullopt);

        // The demo can still be resumed and started again in this run, with its key.
        guest.reset();
        await(guest.resumeSession(true));
        QCOMPARE(guest.error(), QStringLiteral("There is no active practice to resume."));
        QCOMPARE(h.server.count(QStringLiteral("current")), 1);
        QCOMPARE(h.server.last(QStringLiteral("current")).query.queryItemValue(QStringLiteral("demo_session")),
                 QStringLiteral("G1"));
        guest.reset();
        QVERIFY(await(guest.startDemo(QStringLiteral("untimed"))));
        QCOMPARE(h.server.last(QStringLiteral("demo")).header("X-Demo-Session"), QByteArray("G1"));
    }
};

QTEST_GUILESS_MAIN(TestPracticeMends)
#include "tst_practice_mends.moc"
