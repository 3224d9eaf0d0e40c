// A whole timed examination in the app's real window against the reference service: the candidate
// signs in, starts from the setup page, answers every question of the four subjects with the keyboard,
// submits with S then Y and reaches the results. The service's stored answers must be exactly the
// keys pressed.
#include "ExamDriver.h"

#include <QJsonArray>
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
};

TUVEK_QML_TEST_MAIN(ExamEndToEnd)
#include "tst_exam_e2e.moc"
