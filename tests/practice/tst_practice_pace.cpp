// The pace cue of a timed examination: the rule (time used and answers against the target pace) as a
// table, the cue's calm updating, and the display setting that turns it off.

#include "core/Preferences.h"
#include "providers/practice/PaceCueSetting.h"
#include "providers/practice/PaceRule.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tuvek;
using namespace std::chrono;

class PracticePaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("text");

        // The real examination: 180 questions in 7200 s, 40 s each.
        QTest::newRow("start") << qint64(0) << 0 << 180 << qint64(7200) << "On pace";
        QTest::newRow("one question's time, none answered") << qint64(40) << 0 << 180 << qint64(7200) << "On pace";
        QTest::newRow("just inside the band") << qint64(79) << 0 << 180 << qint64(7200) << "On pace";
        QTest::newRow("two questions' time, none answered") << qint64(80) << 0 << 180 << qint64(7200) << "2 questions behind";
        QTest::newRow("half time, half done") << qint64(3600) << 90 << 180 << qint64(7200) << "On pace";
        QTest::newRow("half time, 80 done") << qint64(3600) << 80 << 180 << qint64(7200) << "10 questions behind";
        QTest::newRow("partial questions round down") << qint64(3620) << 80 << 180 << qint64(7200) << "10 questions behind";
        QTest::newRow("half time, 95 done") << qint64(3600) << 95 << 180 << qint64(7200) << "5 ahead";
        QTest::newRow("early and quick") << qint64(100) << 5 << 180 << qint64(7200) << "2 ahead";
        QTest::newRow("all done early") << qint64(6000) << 180 << 180 << qint64(7200) << "30 ahead";
        QTest::newRow("time over is the whole duration") << qint64(9000) << 170 << 180 << qint64(7200) << "10 questions behind";
        QTest::newRow("answers beyond the total count as the total") << qint64(7200) << 200 << 180 << qint64(7200) << "On pace";
        // Other lengths: the target is the session's duration over its question count.
        QTest::newRow("demo, 30 s per question") << qint64(300) << 7 << 20 << qint64(600) << "3 questions behind";
        QTest::newRow("three questions, all time used, one done") << qint64(90) << 1 << 3 << qint64(90) << "2 questions behind";
    }

    void rule()
    {
        QFETCH(qint64, used);
        QFETCH(int, answered);
        QFETCH(int, total);
        QFETCH(qint64, duration);
        QFETCH(QString, text);
        const std::optional<PaceReading> reading = pace::reading(used, answered, total, duration);
        QVERIFY(reading);
        QCOMPARE(reading->text(), text);
    }

    void singularAndCategories()
    {
        QCOMPARE((PaceReading{PaceReading::Category::Behind, 1}.text()), QStringLiteral("1 question behind"));
        QCOMPARE((PaceReading{PaceReading::Category::Ahead, 1}.text()), QStringLiteral("1 ahead"));
        QCOMPARE((PaceReading{PaceReading::Category::Behind, 7}.categoryText()), QStringLiteral("Behind pace"));
        QCOMPARE((PaceReading{PaceReading::Category::Ahead, 2}.categoryText()), QStringLiteral("Ahead of pace"));
        QCOMPARE(PaceReading{}.categoryText(), QStringLiteral("On pace"));
    }

    void noReadingWithoutDurationOrQuestions()
    {
        QVERIFY(!pace::reading(100, 3, 0, 7200));
        QVERIFY(!pace::reading(100, 3, 180, 0));
    }

    // The cue changes at most once per answered question or per half minute: time alone moves it only
    // every 30 s, however the reading would change in between.
    void cueFollowsAnswersAndHalfMinutes()
    {
        PaceCue cue;
        auto at = [](int s) { return microseconds(seconds(s)); };
        PaceCue::Change c = cue.update(at(0), 0, 0, 180, 7200);
        QVERIFY(c.text && c.category);
        QCOMPARE(cue.shown()->text(), QStringLiteral("On pace"));

        // 100 s used, nothing answered: "2 questions behind" is true, but no half minute has passed
        // since the reading was worked out... at 30 s it was still on pace.
        c = cue.update(at(20), 20, 0, 180, 7200);
        QVERIFY(!c.text);
        c = cue.update(at(30), 30, 0, 180, 7200);
        QVERIFY(!c.text);
        QCOMPARE(cue.shown()->text(), QStringLiteral("On pace"));
        c = cue.update(at(59), 100, 0, 180, 7200);
        QVERIFY2(!c.text, "worked out again before half a minute had passed");
        c = cue.update(at(60), 100, 0, 180, 7200);
        QVERIFY(c.text && c.category);
        QCOMPARE(cue.shown()->text(), QStringLiteral("2 questions behind"));

        // An answer works it out at once; a change within the same category is not a category change.
        c = cue.update(at(61), 130, 0, 180, 7200);
        QVERIFY(!c.text);
        c = cue.update(at(62), 200, 0, 180, 7200);
        QVERIFY(!c.text);
        c = cue.update(at(63), 200, 1, 180, 7200);
        QVERIFY(c.text);
        QVERIFY(!c.category);
        QCOMPARE(cue.shown()->text(), QStringLiteral("4 questions behind"));
        // The same reading again changes nothing.
        c = cue.update(at(100), 200, 1, 180, 7200);
        QVERIFY(!c.text && !c.category);
        // Catching up: back to on pace is a category change.
        c = cue.update(at(101), 200, 4, 180, 7200);
        QVERIFY(c.text && c.category);
        QCOMPARE(cue.shown()->text(), QStringLiteral("On pace"));

        c = cue.clear();
        QVERIFY(c.text && c.category);
        QVERIFY(!cue.shown());
    }

    // Many answers within a few seconds give one change each, never a change without an answer.
    void cueNeverFlickersWhileTimePasses()
    {
        PaceCue cue;
        int changes = 0;
        // 10 minutes answering one question every 50 s, polled every second.
        for (int s = 0, answered = 0; s <= 600; ++s) {
            if (s > 0 && s % 50 == 0)
                ++answered;
            if (cue.update(microseconds(seconds(s)), s, answered, 180, 7200).text)
                ++changes;
        }
        // Worked out at most once per answer (12) and once per half minute (20), and only changes shown.
        QVERIFY2(changes <= 32, qPrintable(QString::number(changes)));
        QCOMPARE(cue.shown()->text(), QStringLiteral("3 questions behind"));
    }

    void settingIsOnByDefaultAndKept()
    {
        QTemporaryDir dir;
        Preferences store(dir.filePath(QStringLiteral("prefs.json")));
        {
            PaceCueSetting setting(&store);
            QVERIFY(setting.enabled());
            QSignalSpy changed(&setting, &PaceCueSetting::changed);
            setting.setEnabled(false);
            QCOMPARE(changed.count(), 1);
            setting.setEnabled(false);
            QCOMPARE(changed.count(), 1);
        }
        QCOMPARE(store.getString(PaceCueSetting::storeKey), QStringLiteral("false"));
        Preferences reread(dir.filePath(QStringLiteral("prefs.json")));
        QVERIFY(!PaceCueSetting(&reread).enabled());
    }
};

QTEST_GUILESS_MAIN(PracticePaceTest)
#include "tst_practice_pace.moc"
