// After the examination: a timed examination in the app's real window against the reference service,
// answered from the keyboard with some wrong answers and some left out; the results show the time
// analysis of this computer's question times; the review lists the missed questions; then, with the
// service gone, "Practise these again" runs a drill of them to the end from the keyboard and the mouse.
#include "ExamDriver.h"

#include "providers/practice/DrillHolder.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/practice/PracticeRecords.h"
#include "shell/AppRouter.h"
#include "support/QmlErrorGate.h"
#include "support/ScreenQuery.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;

namespace {

// The bank's correct letter of each question id.
QHash<qint64, QString> bankAnswers()
{
    QFile file(qEnvironmentVariable("TUVEK_SOURCE_DIR") + QStringLiteral("/refservice/bank/bank.json"));
    QHash<qint64, QString> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).object().value("questions").toArray())
        out.insert(v.toObject().value("id").toInteger(), v.toObject().value("correct_answer").toString());
    return out;
}

// Brings the item named `name` into view (scrolling its Flickable) and clicks its centre.
bool clickItem(QQuickWindow *window, const QString &name)
{
    auto *item = qobject_cast<QQuickItem *>(findOnCurrentScreen(window, name));
    if (!item || !item->isVisible())
        return false;
    scrollIntoView(item);
    QTest::qWait(30);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

QObject *backendOf(QQuickWindow *window, const char *className)
{
    return findBackendOnCurrentScreen(window, className);
}

void press(QQuickWindow *window, const QString &letter)
{
    QTest::keyClick(window, Qt::Key(Qt::Key_A + (letter.at(0).toUpper().unicode() - 'A')));
}

} // namespace

class StudyEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void examinationResultsReviewAndOfflineDrill()
    {
        ExamDriver app;
        QVERIFY2(app.open(), qPrintable(app.failure()));
        const QHash<qint64, QString> correct = bankAnswers();
        QVERIFY(!correct.isEmpty());
        QVERIFY2(app.startFromSetup("timed", "Use of English", 2019), qPrintable(app.failure()));
        QQuickWindow *window = app.window();

        // Right answers, every 23rd wrong, every 31st left out.
        int index = 0, wrong = 0, skipped = 0;
        for (;; ++index) {
            const LocalSession *s = PracticeNotifier::instance()->session();
            QVERIFY(s && s->currentQuestion());
            const QString right = correct.value(s->currentQuestion()->id);
            const QStringList letters = app.exam("optionLetters").toStringList();
            if (right.isEmpty()) {
                // The bank holds a few questions without a key: nothing is judged, the review leaves them out.
                QVERIFY2(app.answer(letters.value(0, QStringLiteral("A"))), qPrintable(app.failure()));
            } else if (index % 31 == 5) {
                ++skipped;
            } else if (index % 23 == 4) {
                const QString other = letters.at((letters.indexOf(right) + 1) % letters.size());
                QVERIFY2(app.answer(other), qPrintable(app.failure()));
                ++wrong;
            } else {
                QVERIFY2(app.answer(right), qPrintable(app.failure()));
            }
            if (app.onLastQuestion())
                break;
            QTest::qWait(2); // each question is on screen a moment
            QVERIFY2(app.next(), qPrintable(app.failure()));
        }
        QVERIFY2(app.finishLastSubject(), qPrintable(app.failure()));
        QVERIFY2(app.submitWithKeys(), qPrintable(app.failure()));

        // The results: the time analysis of what this computer timed.
        QObject *analysis = nullptr;
        QVERIFY(waitFor([&] {
            analysis = findOnCurrentScreen(window, QStringLiteral("timeAnalysisBackend"));
            return analysis && analysis->property("available").toBool();
        }));
        QCOMPARE(analysis->property("seconds").toList().size(), index + 1);
        QCOMPARE(analysis->property("subjects").toList().size(), 4);
        QCOMPARE(analysis->property("slowest").toList().size(), 5);
        QCOMPARE(analysis->property("targetSeconds").toInt(), 40); // 120 minutes, 180 questions
        QVERIFY(analysis->property("summary").toString().startsWith(QStringLiteral("Time on screen: Use of English")));
        QVERIFY(qobject_cast<QQuickItem *>(findOnCurrentScreen(window, QStringLiteral("timeAnalysis")))->isVisible());

        // The review, from the results screen.
        QVERIFY(waitFor([&] { return screensSettled(window); }));
        QVERIFY(clickItem(window, QStringLiteral("reviewButton")));
        QObject *review = nullptr;
        const bool reviewLoaded = waitFor([&] {
            review = backendOf(window, "tuvek::ReviewBackend");
            return review && !review->property("loading").toBool();
        }, 20000);
        QVERIFY2(reviewLoaded, qPrintable(QStringLiteral("at %1, review %2").arg(appRouter().location()).arg(review ? "loading" : "absent")));
        QCOMPARE(review->property("items").toList().size(), wrong + skipped);

        // The network goes: the drill needs none.
        app.service().stop();
        QVERIFY(waitFor([&] { return screensSettled(window); }));
        QVERIFY(clickItem(window, QStringLiteral("drillButton")));
        QVERIFY(waitFor([] { return appRouter().location() == QLatin1String("/practice/drill"); }));
        QObject *drill = nullptr;
        QVERIFY(waitFor([&] {
            drill = backendOf(window, "tuvek::DrillBackend");
            return drill && screensSettled(window) && drill->property("state").toString() == QLatin1String("question");
        }));
        QCOMPARE(DrillHolder::instance()->drill()->items().size(), wrong + skipped);
        for (const DrillItem &item : DrillHolder::instance()->drill()->items())
            QVERIFY2(!item.isCard(), "a review item not matched to its kept question");
        window->requestActivate();

        // Round 1: the first one wrong (with the mouse), the rest right (with the keys); N moves on.
        bool first = true;
        int steps = 0;
        QStringList rounds;
        while (drill->property("state").toString() == QLatin1String("question") && ++steps < 100) {
            if (!rounds.contains(drill->property("roundText").toString()))
                rounds << drill->property("roundText").toString();
            const QString right = drill->property("correctAnswer").toString();
            if (first) {
                const QStringList letters = drill->property("optionLetters").toStringList();
                QVERIFY(clickItem(window, QStringLiteral("drillOption_") + letters.at((letters.indexOf(right) + 1) % letters.size())));
                first = false;
            } else {
                press(window, right);
            }
            QVERIFY(waitFor([&] { return drill->property("answered").toBool(); }));
            const QString judgement = findOnCurrentScreen(window, QStringLiteral("drillJudgementText"))->property("text").toString();
            QVERIFY2(judgement.startsWith(drill->property("correct").toBool() ? QStringLiteral("Correct") : QStringLiteral("Incorrect")),
                     qPrintable(judgement));
            QTest::keyClick(window, Qt::Key_N);
            QVERIFY(waitFor([&] { return !drill->property("answered").toBool() || drill->property("state").toString() == QLatin1String("done"); }));
        }
        QCOMPARE(drill->property("state").toString(), QStringLiteral("done"));
        QCOMPARE(rounds, (QStringList{QStringLiteral("Round 1"), QStringLiteral("Round 2")}));
        QVERIFY(findOnCurrentScreen(window, QStringLiteral("drillDone")));
        PracticeRecords::drain();
        QVERIFY2(!QFile::exists(PracticeRecords::instance()->folder() + QStringLiteral("/drill.json")),
                 "a finished drill is still kept");
    }
};

TUVEK_QML_TEST_MAIN(StudyEndToEnd)
#include "tst_study_e2e.moc"
