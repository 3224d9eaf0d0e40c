// What the practice area keeps beside its sessions: the time each question was on screen (across a kill
// and a resume, and never shown when part of the session happened elsewhere), the analysis made of it,
// the kept questions of finished sessions, and the bounds of the records' folder.

#include "tst_practice_controller_fixture.h"

#include "models/practice/TimeAnalysis.h"
#include "providers/practice/SessionRecorder.h"
#include "services/practice/PracticeRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace tuvek;
using namespace std::chrono;
using tuvek::test::await;
using tuvek::test::CannedReply;
using tuvek::test::PracticeHarness;
using tuvek::test::PracticeRequest;

namespace {

void settleRecords()
{
    PracticeRecords::drain();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::optional<QuestionTimes> storedTimes(PracticeRecords &records, const QString &sessionId = QStringLiteral("S1"))
{
    settleRecords();
    std::optional<std::optional<QuestionTimes>> out;
    QObject context;
    records.loadTimes(sessionId, &context, [&](std::optional<QuestionTimes> t) { out = std::move(t); });
    settleRecords();
    return out.value_or(std::nullopt);
}

std::optional<KeptSession> storedKept(PracticeRecords &records, const QString &sessionId = QStringLiteral("S1"))
{
    settleRecords();
    std::optional<std::optional<KeptSession>> out;
    QObject context;
    records.loadKept(sessionId, &context, [&](std::optional<KeptSession> k) { out = std::move(k); });
    settleRecords();
    return out.value_or(std::nullopt);
}

qint64 msOf(const std::optional<QuestionTimes> &times, qint64 questionId)
{
    const QuestionTimes::Entry *e = times ? times->entry(questionId) : nullptr;
    return e ? e->ms : -1;
}

// The server's unfinished session S1 at English question `index`, with these answers.
void serveCurrent(PracticeHarness &h, int index, const QJsonObject &answers)
{
    h.server.on(QStringLiteral("current"), [&h, index, answers](const PracticeRequest &) {
        const QJsonObject local{{QStringLiteral("session_id"), QStringLiteral("S1")},
                                {QStringLiteral("current_subject"), QStringLiteral("English")},
                                {QStringLiteral("current_question_index"), index},
                                {QStringLiteral("answers"), answers}};
        return CannedReply{200, QJsonObject{{QStringLiteral("success"), true},
                                            {QStringLiteral("session"), QJsonObject{{QStringLiteral("session_id"), QStringLiteral("S1")},
                                                                                    {QStringLiteral("is_completed"), false}}},
                                            {QStringLiteral("question"), h.server.questionObject()},
                                            {QStringLiteral("pack"), h.server.packFor(QStringLiteral("English"))},
                                            {QStringLiteral("local"), local}}};
    });
}

QJsonObject letters(std::initializer_list<std::pair<const char *, const char *>> answers)
{
    QJsonObject out;
    for (const auto &[id, letter] : answers)
        out.insert(QLatin1String(id), QJsonObject{{QStringLiteral("letter"), QLatin1String(letter)}});
    return out;
}

// The program ends without a word (a kill): the recorder and the controller go, nothing is written on
// the way out; then a new controller and recorder start, as after a restart.
void killAndRestart(PracticeHarness &h, PracticeRecords &records, std::unique_ptr<SessionRecorder> &recorder)
{
    settleRecords();
    recorder.reset();
    h.notifier.reset();
    h.notifier = std::make_unique<PracticeNotifier>(std::make_unique<PracticeService>(h.api.get()), h.outbox.get(),
                                                    &h.clock);
    recorder = std::make_unique<SessionRecorder>(h.notifier.get(), &records, &h.clock);
}

} // namespace

class PracticeRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each question's time on screen adds up across a kill and a resume: the seconds since the last
    // checkpoint before the kill are lost (at most 8), the time away counts for no question, and the
    // resumed session adds to the same log. The finished session's questions are kept.
    void timesAcrossAKillAndAResume()
    {
        QTemporaryDir dir;
        PracticeRecords records(dir.path());
        PracticeHarness h;
        auto recorder = std::make_unique<SessionRecorder>(h.notifier.get(), &records, &h.clock);
        QVERIFY(h.start(QStringLiteral("timed")));
        settleRecords();

        h.clock.advance(seconds(30));      // English 1: 30 s
        await(h.notifier->answer(QStringLiteral("A")));
        h.clock.advance(seconds(10));      // ... 40 s
        await(h.notifier->next());
        h.clock.advance(seconds(20));      // English 2: 20 s
        await(h.notifier->answer(QStringLiteral("B")));
        h.clock.advance(seconds(5));       // checkpoint at 64 s: 24 s; killed at 65 s
        QCOMPARE(msOf(recorder->times(), 101), 40000);
        killAndRestart(h, records, recorder);
        QCOMPARE(msOf(storedTimes(records), 102), 24000);

        h.clock.advance(seconds(100));     // away
        h.server.serverElapsedSeconds = 165;
        serveCurrent(h, 1, letters({{"101", "A"}, {"102", "B"}}));
        QVERIFY(await(h.notifier->resumeSession()));
        QTRY_COMPARE(h.notifier->session()->packs.size(), 2);
        settleRecords();
        h.clock.advance(seconds(12));      // English 2 again: 12 s more
        await(h.notifier->forceSubmit());
        QVERIFY(h.state().isComplete());

        const std::optional<QuestionTimes> times = storedTimes(records);
        QVERIFY(times);
        QCOMPARE(msOf(times, 101), 40000);
        QCOMPARE(msOf(times, 102), 36000);
        QCOMPARE(times->entries.size(), 2);
        QVERIFY(times->complete);
        QVERIFY(times->finished);
        QCOMPARE(times->durationMinutes, 120);
        QCOMPARE(times->questionCounts, (QList<int>{4, 4}));

        const std::optional<TimeAnalysis> a = TimeAnalysis::of(times);
        QVERIFY(a);
        QCOMPARE(a->totalSeconds, 76);
        QCOMPARE(a->averageSeconds, 38);
        QCOMPARE(a->targetSeconds, 900); // 120 minutes for 8 questions
        QCOMPARE(a->subjects, (QList<TimeAnalysis::SubjectTime>{{QStringLiteral("English"), 76, 2}}));
        QCOMPARE(a->secondsInOrder, (QList<int>{40, 36, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(a->subjectStarts, (QList<int>{0, 4}));
        QCOMPARE(a->slowest.first(), (TimeAnalysis::SlowQuestion{QStringLiteral("English"), 1, 40}));

        const std::optional<KeptSession> kept = storedKept(records);
        QVERIFY(kept);
        QCOMPARE(kept->subjects, (QStringList{QStringLiteral("English"), QStringLiteral("Physics")}));
        QCOMPARE(kept->questionCount(), 8);
        QCOMPARE(kept->packs.value(QStringLiteral("Physics")).at(2).questionText, QStringLiteral("Physics question 3"));
    }

    // A session adopted with time already spent and no log of its own was started elsewhere; one whose
    // answers include a question this log never timed was answered elsewhere since. Neither is shown.
    void partLoggedElsewhereIsNeverShown()
    {
        QTemporaryDir dir;
        PracticeRecords records(dir.path());
        {
            PracticeHarness h;
            SessionRecorder recorder(h.notifier.get(), &records, &h.clock);
            h.server.serverElapsedSeconds = 600;
            QVERIFY(h.start(QStringLiteral("timed")));
            settleRecords();
            h.clock.advance(seconds(20));
            await(h.notifier->forceSubmit());
            const std::optional<QuestionTimes> times = storedTimes(records);
            QVERIFY(times);
            QCOMPARE(msOf(times, 101), 20000);
            QVERIFY(!times->complete);
            QVERIFY(!TimeAnalysis::of(times));
        }
        QTemporaryDir dir2;
        PracticeRecords records2(dir2.path());
        PracticeHarness h;
        auto recorder = std::make_unique<SessionRecorder>(h.notifier.get(), &records2, &h.clock);
        QVERIFY(h.start(QStringLiteral("timed")));
        settleRecords();
        h.clock.advance(seconds(20));
        await(h.notifier->answer(QStringLiteral("A")));
        QVERIFY(storedTimes(records2)->complete);
        killAndRestart(h, records2, recorder);
        h.server.serverElapsedSeconds = 900;
        // English 3 was answered on another computer in between.
        serveCurrent(h, 3, letters({{"101", "A"}, {"103", "C"}}));
        QVERIFY(await(h.notifier->resumeSession()));
        settleRecords();
        h.clock.advance(seconds(10));
        await(h.notifier->forceSubmit());
        const std::optional<QuestionTimes> times = storedTimes(records2);
        QVERIFY(times);
        QVERIFY(!times->complete);
        QVERIFY(!TimeAnalysis::of(times));
    }

    void analysis()
    {
        QuestionTimes t;
        t.sessionId = QStringLiteral("S");
        t.durationMinutes = 120;
        t.setQuestionCount(QStringLiteral("English"), 3);
        t.setQuestionCount(QStringLiteral("Physics"), 2);
        t.add(11, QStringLiteral("English"), 1, 30400);
        t.add(12, QStringLiteral("English"), 2, 90000);
        t.add(21, QStringLiteral("Physics"), 1, 45000);
        t.add(12, QStringLiteral("English"), 2, 5000); // seen again
        t.add(22, QStringLiteral("Physics"), 2, 95000);
        t.add(13, QStringLiteral("English"), 3, 95000);
        const std::optional<TimeAnalysis> a = TimeAnalysis::of(t);
        QVERIFY(a);
        QCOMPARE(a->secondsInOrder, (QList<int>{30, 95, 95, 45, 95}));
        QCOMPARE(a->targetSeconds, 1440);
        QCOMPARE(a->averageSeconds, 72); // 360.4 s over 5 questions
        // Slowest first; equal times in session order.
        QCOMPARE(a->slowest.size(), 5);
        QCOMPARE(a->slowest.at(0), (TimeAnalysis::SlowQuestion{QStringLiteral("English"), 2, 95}));
        QCOMPARE(a->slowest.at(1), (TimeAnalysis::SlowQuestion{QStringLiteral("English"), 3, 95}));
        QCOMPARE(a->slowest.at(2), (TimeAnalysis::SlowQuestion{QStringLiteral("Physics"), 2, 95}));
        QCOMPARE(a->subjects.at(0), (TimeAnalysis::SubjectTime{QStringLiteral("English"), 220, 3}));
        QCOMPARE(a->summary(),
                 QStringLiteral("Time on screen: English 3 min 40 s, Physics 2 min 20 s. Average 72 seconds per question "
                                "against a 1440 second target. Slowest: English question 2, 95 seconds; English question 3, "
                                "95 seconds; Physics question 2, 95 seconds; Physics question 1, 45 seconds; English question 1, "
                                "30 seconds."));
        // Untimed, or pack sizes unknown: the examination's 40 s.
        t.durationMinutes = 0;
        QCOMPARE(TimeAnalysis::of(t)->targetSeconds, 40);
        QCOMPARE(TimeAnalysis::durationText(3725), QStringLiteral("1 h 2 min"));
        QCOMPARE(TimeAnalysis::durationText(60), QStringLiteral("1 min"));
        QVERIFY(!TimeAnalysis::of(QuestionTimes{}));
        QVERIFY(!TimeAnalysis::of(std::nullopt));
    }

    // The folder's bounds: at most ten kept sessions (the one just finished always stays), time logs and
    // kept sessions gone after a week, a log of at most 500 questions, damaged or foreign files read as none.
    void bounds()
    {
        QTemporaryDir dir;
        PracticeRecords records(dir.path());
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 12; ++i) {
            KeptSession k;
            k.sessionId = QStringLiteral("K%1").arg(i);
            k.subjects = {QStringLiteral("English")};
            records.keepSession(k);
            settleRecords();
            // Older sessions have older files; the last two share one time.
            QFile f(dir.filePath(PracticeRecords::keptFile(k.sessionId)));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addSecs(std::min(i, 10) * 60 - 3600), QFileDevice::FileModificationTime));
        }
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("kept-*.json")}).size(), PracticeRecords::keptSessions);
        QVERIFY(storedKept(records, QStringLiteral("K11")));
        QVERIFY(!storedKept(records, QStringLiteral("K0")));
        QVERIFY(!storedKept(records, QStringLiteral("K1")));

        QuestionTimes t;
        t.sessionId = QStringLiteral("T1");
        for (int i = 0; i < QuestionTimes::maxEntries + 10; ++i)
            t.add(i, QStringLiteral("English"), i % 400 + 1, 1000);
        QCOMPARE(t.entries.size(), QuestionTimes::maxEntries);
        records.saveTimes(t);
        QuestionTimes old = t;
        old.sessionId = QStringLiteral("T2");
        records.saveTimes(old);
        settleRecords();
        QVERIFY2(QFileInfo(dir.filePath(PracticeRecords::timesFile(QStringLiteral("T1")))).size() < 16 * 1024,
                 "a full log is over 16 KiB");
        {
            QFile f(dir.filePath(PracticeRecords::timesFile(QStringLiteral("T2"))));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addDays(-8), QFileDevice::FileModificationTime));
        }
        records.prune(now);
        QVERIFY(storedTimes(records, QStringLiteral("T1")));
        QVERIFY(!storedTimes(records, QStringLiteral("T2")));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("kept-*.json")}).size(), PracticeRecords::keptSessions);
        records.prune(now.addDays(8));
        settleRecords();
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.json")}).isEmpty());

        // A damaged file, and a file that names another session, read as none.
        QFile damaged(dir.filePath(PracticeRecords::timesFile(QStringLiteral("D"))));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"v\":1,\"session_id\":\"D\",\"entries\":[[1,0,1]]");
        damaged.close();
        QVERIFY(!storedTimes(records, QStringLiteral("D")));
        records.saveTimes(t);
        settleRecords();
        QVERIFY(QFile::copy(dir.filePath(PracticeRecords::timesFile(QStringLiteral("T1"))),
                            dir.filePath(PracticeRecords::timesFile(QStringLiteral("E")))));
        QVERIFY(!storedTimes(records, QStringLiteral("E")));
    }

    void keptSessionIsBounded()
    {
        KeptSession k;
        k.sessionId = QStringLiteral("S");
        k.subjects = {QStringLiteral("English"), QStringLiteral("Physics")};
        PackQuestion big;
        big.questionText = QString(300 * 1024, u'x');
        for (int i = 0; i < 3; ++i) {
            big.id = i;
            k.packs[QStringLiteral("English")].append(big);
        }
        PackQuestion small;
        small.id = 9;
        small.questionText = QStringLiteral("small");
        k.packs[QStringLiteral("Physics")].append(small);
        const KeptSession b = k.bounded();
        QCOMPARE(b.packs.value(QStringLiteral("English")).size(), 3);
        QVERIFY(b.toJson().size() > 0);
        big.questionText = QString(400 * 1024, u'x');
        k.packs[QStringLiteral("English")] = {big, big, big};
        const KeptSession c = k.bounded();
        QCOMPARE(c.packs.value(QStringLiteral("English")).size(), 2);
        QVERIFY2(c.packs.value(QStringLiteral("Physics")).isEmpty(), "questions kept beyond the bound");
        QCOMPARE(KeptSession::fromJson(c.toJson())->questionCount(), 2);
    }
};

QTEST_GUILESS_MAIN(PracticeRecordsTest)
#include "tst_practice_records.moc"
