// A whole timed examination in the app's real window against the reference service: the candidate
// signs in, starts from the setup page, answers every question of the four subjects with the keyboard
// (some while a tooltip shows, the mouse resting on a button or a navigator cell), submits with S then Y
// and reaches the results. The service's stored answers must be exactly the keys pressed. Then an untimed
// practice: a solution passed with its keys, and an early submission confirmed with Y.
#include "ExamDriver.h"

#include <QJsonArray>
#include <QQuickWindow>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek::test;

class ExamEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExamDriver> m_app;

private Q_SLOTS:
    void initTestCase()
    {
        m_app = std::make_unique<ExamDriver>();
        QVERIFY2(m_app->open(), qPrintable(m_app->failure()));
    }
    void cleanupTestCase() { m_app.reset(); }

    void timedExaminationFromTheKeyboard()
    {
        ExamDriver &app = *m_app;
        QVERIFY2(app.startFromSetup("timed", "Use of English", 2019), qPrintable(app.failure()));
        QVERIFY(app.exam("timed").toBool());
        QCOMPARE(app.exam("subjectCount").toInt(), 4);

        // One answer per question: subject, number in it, the key pressed.
        struct Given {
            QString subject;
            int number;
            QString letter;
        };
        QList<Given> given;
        for (;;) {
            const QString subject = app.exam("subject").toString();
            const int number = app.exam("number").toInt();
            const QStringList letters = app.exam("optionLetters").toStringList();
            // Early in the first subject, on a wide window, the mouse rests on a button and then on a
            // navigator cell: their tooltips show, and the keys still answer.
            if (given.size() == 1) {
                app.window()->resize(1280, 800);
                QVERIFY2(app.hover("skipButton"), qPrintable(app.failure()));
            } else if (given.size() == 2) {
                QVERIFY2(app.hover("navQuestion_5"), qPrintable(app.failure()));
            } else if (given.size() == 3) {
                QTest::mouseMove(app.window(), QPoint(2, 2));
                app.window()->resize(480, 800);
            }
            if (!letters.isEmpty()) {
                // A spread of answers, the same on every run; Shift on every third: keys are matched by
                // the letter whatever the case.
                const QString letter = letters.at((number * 7 + int(subject.size())) % letters.size());
                const auto modifiers = given.size() % 3 == 2 ? Qt::ShiftModifier : Qt::NoModifier;
                QVERIFY2(app.answer(letter, modifiers), qPrintable(app.failure()));
                given.append({subject, number, letter});
            }
            if (app.onLastQuestion())
                break;
            QVERIFY2(app.next(), qPrintable(app.failure()));
        }
        QVERIFY(given.size() > 100);
        // N on the last question completes the last subject; the position stays.
        QVERIFY2(app.finishLastSubject(), qPrintable(app.failure()));
        QVERIFY2(app.submitWithKeys(), qPrintable(app.failure()));

        // The service holds exactly the keys pressed, one per question answered.
        const QJsonObject session = app.storedSession();
        QVERIFY(session.value("completed").toBool());
        QCOMPARE(session.value("order").toArray().size(), 4);
        const QJsonObject packs = session.value("packs").toObject();
        const QJsonObject answers = session.value("answers").toObject();
        QCOMPARE(answers.size(), given.size());
        for (const Given &g : std::as_const(given)) {
            const QJsonArray ids = packs.value(g.subject).toArray();
            QVERIFY2(g.number >= 1 && g.number <= ids.size(), qPrintable(g.subject));
            const QString id = QString::number(ids.at(g.number - 1).toInteger());
            QCOMPARE(answers.value(id).toObject().value("letter").toString(), g.letter);
        }
    }

    // Untimed with solutions: N on an unanswered question shows its solution, Return goes on; another
    // answered by key; S, Y and Y in "Submit anyway?" end it early.
    void untimedPracticeWithDialogKeys()
    {
        ExamDriver &app = *m_app;
        QVERIFY2(app.startFromSetup("untimed", "Use of English", 2019), qPrintable(app.failure()));
        QVERIFY2(app.passRevealWith(Qt::Key_Return), qPrintable(app.failure()));
        QVERIFY2(app.passRevealWith(Qt::Key_N), qPrintable(app.failure()));
        const QString letter = app.exam("optionLetters").toStringList().value(0);
        QVERIFY2(app.answer(letter), qPrintable(app.failure()));
        QVERIFY2(app.submitEarlyWithKeys(), qPrintable(app.failure()));
        const QJsonObject session = app.storedSession();
        QVERIFY(session.value("completed").toBool());
        QVERIFY(session.value("submitted_early").toBool());
        QCOMPARE(session.value("answers").toObject().size(), 1);
    }
};

TUVEK_QML_TEST_MAIN(ExamEndToEnd)
#include "tst_exam_e2e.moc"
