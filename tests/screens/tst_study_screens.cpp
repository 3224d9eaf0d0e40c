// The screens of pace, time analysis and the drill of missed questions, in the app's real window against
// a loopback practice server, driven with the mouse and the keys: the pace cue beside the timer (and its
// switch in the display settings), the time analysis of a result held on this computer (and none without
// it), "Practise these again" on the review leading to a drill answered with the exam keys (whose
// judgement comes into view on a short window), and the home screen's drill and weakest-subject entries.

#include "../practice/tst_practice_controller_fixture.h"
#include "core/AppSettings.h"
#include "models/accounts/User.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/practice/DrillHolder.h"
#include "providers/practice/PaceCueSetting.h"
#include "providers/practice/PracticeNotifier.h"
#include "providers/results/FinishedSession.h"
#include "providers/results/PastResultsQuery.h"
#include "services/practice/PracticeRecords.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "support/QmlErrorGate.h"
#include "support/RootWindow.h"
#include "support/ScreenQuery.h"
#include "support/WindowInput.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;

class StudyScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PracticeServer> m_server;
    SignedInWindow m_app;
    QQuickWindow *m_window = nullptr;
    int m_sessions = 0;
    QJsonObject m_review;
    QJsonArray m_history;

    QObject *find(const QString &name) const { return findOnCurrentScreen(m_window, name); }
    QQuickItem *item(const QString &name) const { return qobject_cast<QQuickItem *>(find(name)); }
    bool shown(const QString &name) const { return item(name) && item(name)->isVisible(); }
    QString textOf(const QString &name) const { return find(name) ? find(name)->property("text").toString() : QString(); }

    // A real click in the middle of the item, scrolled into view first.
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target && target->isVisible(), qPrintable(name));
        scrollIntoView(target);
        QTest::qWait(20);
        QTest::mouseClick(m_window, Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    void key(Qt::Key k) { QTest::keyClick(m_window, k); }
    void go(const QString &path)
    {
        QVERIFY(appRouter().go(path));
        QTRY_VERIFY(screensSettled(m_window));
        m_window->requestActivate();
    }
    QObject *backend(const char *className) const { return findBackendOnCurrentScreen(m_window, className); }

    void signIn(qint64 id)
    {
        User user;
        user.id = id;
        user.fullName = QStringLiteral("Ada Obi");
        user.subjectCombination = {QStringLiteral("English"), QStringLiteral("Physics")};
        AuthNotifier::instance()->setUser(user);
    }

    // A timed session of two subjects of four questions, `elapsed` seconds into `minutes`.
    void openTimed(int minutes, int elapsed, const QString &mode = QStringLiteral("timed"))
    {
        PracticeNotifier::instance()->reset();
        m_server->sessionId = QStringLiteral("P%1").arg(++m_sessions);
        m_server->mode = mode;
        m_server->examDurationMinutes = minutes;
        m_server->serverElapsedSeconds = elapsed;
        QVERIFY(await(PracticeNotifier::instance()->startPractice(mode, std::nullopt, "government", "English", 2021)));
        QTRY_COMPARE(PracticeNotifier::instance()->session()->packs.size(), 2);
        go(QStringLiteral("/home"));
        appRouter().push(QStringLiteral("/practice"));
        QTRY_VERIFY(screensSettled(m_window));
        QTRY_VERIFY(shown(QStringLiteral("option_A")));
        m_window->requestActivate();
    }

    static KeptSession keptSession(const QString &id)
    {
        KeptSession k;
        k.sessionId = id;
        k.subjects = {QStringLiteral("Physics")};
        for (int n = 1; n <= 3; ++n) {
            PackQuestion q;
            q.id = 200 + n;
            q.questionText = QStringLiteral("Physics question %1").arg(n);
            q.options = {{"A", "one"}, {"B", "two"}, {"C", "three"}, {"D", "four"}};
            k.packs[QStringLiteral("Physics")].append(q);
        }
        return k;
    }

    static QJsonObject reviewItem(const QString &text, const QString &correct, const QString &status)
    {
        return QJsonObject{{"subject", "Physics"}, {"question_text", text}, {"status", status},
                           {"user_answer", status == QLatin1String("missed") ? "D" : ""},
                           {"correct_answer", correct}, {"explanation", "Because " + text}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<PracticeServer>();
        m_server->subjects = {QStringLiteral("English"), QStringLiteral("Physics")};
        m_server->on("review", [this](const PracticeRequest &) {
            return CannedReply{200, QJsonObject{{"success", true}, {"review", m_review}}};
        });
        m_server->on("/app/v1/results", [this](const PracticeRequest &) {
            return CannedReply{200, QJsonObject{{"success", true}, {"sessions", m_history}}};
        });
        m_server->on("/app/v1/catalog/meta", [](const PracticeRequest &) {
            return CannedReply{200, QJsonObject{{"success", true},
                                                {"subjects", QJsonArray{"English", "Physics"}},
                                                {"years_by_subject", QJsonObject{{"English", QJsonArray{2021, 2019}}, {"Physics", QJsonArray{2022, 2018}}}},
                                                {"practice_sets", QJsonArray{}},
                                                {"modes", QJsonArray{QJsonObject{{"key", "untimed"}, {"label", "Untimed"}}}}}};
        });
        QString failure;
        m_window = m_app.open(m_server->baseUrl(), failure);
        QVERIFY2(m_window, qPrintable(failure));
        QTRY_VERIFY(!AuthNotifier::instance()->state().loading());
        signIn(7);
    }
    void cleanupTestCase()
    {
        PracticeNotifier::instance()->reset();
        finishedsession::setFixture(std::nullopt);
        m_app.close();
    }

    // The cue beside the timer reads the pace; screen readers hear only its category; untimed sessions
    // and the display setting hide it.
    void paceCueBesideTheTimer()
    {
        // Eight questions in four minutes (30 s each), two minutes used, none answered.
        openTimed(4, 120);
        QTRY_VERIFY(shown(QStringLiteral("paceCue")));
        QCOMPARE(textOf(QStringLiteral("paceText")), QStringLiteral("4 questions behind"));
        QObject *cue = find(QStringLiteral("paceCue"));
        QObject *spoken = accessibleAttached(cue);
        QVERIFY(spoken);
        QCOMPARE(spoken->property("name").toString(), QStringLiteral("Behind pace"));
        QCOMPARE(spoken->property("description").toString(), QStringLiteral("4 questions behind"));

        key(Qt::Key_A);
        QTRY_COMPARE(textOf(QStringLiteral("paceText")), QStringLiteral("3 questions behind"));
        QCOMPARE(spoken->property("name").toString(), QStringLiteral("Behind pace"));
        key(Qt::Key_N);
        QTRY_COMPARE(screenValueNumber(), 2);
        key(Qt::Key_B);
        QTRY_COMPARE(textOf(QStringLiteral("paceText")), QStringLiteral("2 questions behind"));
        key(Qt::Key_N);
        QTRY_COMPARE(screenValueNumber(), 3);
        key(Qt::Key_C);
        QTRY_COMPARE(textOf(QStringLiteral("paceText")), QStringLiteral("On pace"));
        QCOMPARE(spoken->property("name").toString(), QStringLiteral("On pace"));

        // The switch in the display settings turns it off, and it stays off.
        go(QStringLiteral("/home"));
        click(QStringLiteral("displaySettingsButton"));
        QTRY_VERIFY(isOpenOnCurrentScreen(m_window, QStringLiteral("displaySettingsDialog")));
        QTRY_VERIFY(shown(QStringLiteral("paceCueSwitch")));
        QVERIFY(find(QStringLiteral("paceCueSwitch"))->property("checked").toBool());
        click(QStringLiteral("paceCueSwitch"));
        QTRY_VERIFY(!PaceCueSetting::instance()->enabled());
        QCOMPARE(Preferences::instance()->getString(PaceCueSetting::storeKey), QStringLiteral("false"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!isOpenOnCurrentScreen(m_window, QStringLiteral("displaySettingsDialog")));
        openTimed(4, 120);
        QVERIFY(shown(QStringLiteral("timerBar")));
        QVERIFY(!shown(QStringLiteral("paceCue")));
        PaceCueSetting::instance()->setEnabled(true);
        QTRY_VERIFY(shown(QStringLiteral("paceCue")));

        // No cue without a timer.
        openTimed(4, 120, QStringLiteral("untimed"));
        QVERIFY(!shown(QStringLiteral("timerBar")));
        QVERIFY(!shown(QStringLiteral("paceCue")));
    }

    // The results show the analysis of the question times this computer kept; a session it holds no
    // log of shows none at all.
    void timeAnalysisOnTheResults()
    {
        QuestionTimes log;
        log.sessionId = QStringLiteral("R1");
        log.durationMinutes = 120;
        log.setQuestionCount(QStringLiteral("English"), 3);
        log.setQuestionCount(QStringLiteral("Physics"), 3);
        for (int n = 1; n <= 3; ++n) {
            log.add(100 + n, QStringLiteral("English"), n, n * 20000);
            log.add(200 + n, QStringLiteral("Physics"), n, n * 60000);
        }
        PracticeRecords::instance()->saveTimes(log);
        PracticeRecords::drain();
        finishedsession::setFixture(finishedsession::Snapshot{PracticeResults{}, false, std::nullopt, QStringLiteral("R1")});
        go(QStringLiteral("/practice/results"));
        QTRY_VERIFY(shown(QStringLiteral("timeAnalysis")));
        QCOMPARE(textOf(QStringLiteral("averageText")), QStringLiteral("Average 80 s per question"));
        QCOMPARE(textOf(QStringLiteral("targetText")), QStringLiteral("target 1200 s"));
        QVERIFY(shown(QStringLiteral("subjectTime_Physics")));
        QVERIFY(shown(QStringLiteral("slowest_4")));
        QVERIFY(accessibleAttached(find(QStringLiteral("secondsChart")))->property("name").toString().contains(
            QStringLiteral("Slowest: Physics question 3, 180 seconds")));

        finishedsession::setFixture(finishedsession::Snapshot{PracticeResults{}, false, std::nullopt, QStringLiteral("R2")});
        go(QStringLiteral("/practice/results"));
        QTest::qWait(200);
        QVERIFY(find(QStringLiteral("timeAnalysis")));
        QVERIFY(!shown(QStringLiteral("timeAnalysis")));
    }

    // "Practise these again" starts a drill of the review's questions with their kept options; the exam
    // keys answer it, judged at once; a card shows its answer on request; the drill ends when each has
    // been answered right once.
    void reviewStartsADrillAnsweredWithTheKeys()
    {
        PracticeRecords::instance()->keepSession(keptSession(QStringLiteral("R3")));
        m_review = QJsonObject{{"total_incorrect", 1}, {"total_unanswered", 2},
                               {"to_review_list", QJsonArray{reviewItem("Physics question 2", "B", "missed"),
                                                             reviewItem("Not kept anywhere", "C", "unanswered"),
                                                             reviewItem("Physics  question 3", "A", "unanswered")}}};
        finishedsession::setFixture(finishedsession::Snapshot{PracticeResults{}, false, std::nullopt, QStringLiteral("R3")});
        go(QStringLiteral("/practice/results"));
        appRouter().push(QStringLiteral("/practice/review"));
        QTRY_VERIFY(screensSettled(m_window));
        QTRY_VERIFY(shown(QStringLiteral("drillButton")));
        click(QStringLiteral("drillButton"));
        QTRY_COMPARE(appRouter().location(), QStringLiteral("/practice/drill"));
        QTRY_VERIFY(screensSettled(m_window));
        m_window->requestActivate();
        QObject *drill = backend("tuvek::DrillBackend");
        QVERIFY(drill);
        QCOMPARE(textOf(QStringLiteral("drillProgress")), QStringLiteral("Round 1 · Question 1 of 3"));
        QCOMPARE(textOf(QStringLiteral("drillRemaining")), QStringLiteral("3 questions left"));
        QCOMPARE(textOf(QStringLiteral("examAnswer")), QStringLiteral("In the examination you answered D."));

        // A letter without an option does nothing; a wrong one is judged at once and locks the others.
        key(Qt::Key_E);
        QVERIFY(!drill->property("answered").toBool());
        key(Qt::Key_C);
        QTRY_VERIFY(shown(QStringLiteral("drillJudgement")));
        QCOMPARE(textOf(QStringLiteral("drillJudgementText")), QStringLiteral("Incorrect. The answer is B."));
        key(Qt::Key_B);
        QCOMPARE(drill->property("chosenLetter").toString(), QStringLiteral("C"));

        // N: the card. Its answer on request, then graded with the mouse.
        key(Qt::Key_N);
        QTRY_VERIFY(drill->property("isCard").toBool());
        QVERIFY(!shown(QStringLiteral("cardAnswer")));
        QVERIFY(!shown(QStringLiteral("gotItButton")));
        click(QStringLiteral("showAnswerButton"));
        QTRY_VERIFY(shown(QStringLiteral("cardAnswer")));
        click(QStringLiteral("gotItButton"));
        QTRY_COMPARE(textOf(QStringLiteral("drillJudgementText")), QStringLiteral("Got it"));

        // P goes back and shows the answer given; N twice comes to the third, answered right by mouse.
        key(Qt::Key_P);
        QTRY_COMPARE(drill->property("chosenLetter").toString(), QStringLiteral("C"));
        key(Qt::Key_N);
        key(Qt::Key_N);
        QTRY_COMPARE(textOf(QStringLiteral("drillProgress")), QStringLiteral("Round 1 · Question 3 of 3"));
        click(QStringLiteral("drillOption_A"));
        QTRY_COMPARE(textOf(QStringLiteral("drillJudgementText")), QStringLiteral("Correct!"));

        // Round 2: the one answered wrongly.
        click(QStringLiteral("drillNextButton"));
        QTRY_COMPARE(textOf(QStringLiteral("drillProgress")), QStringLiteral("Round 2 · Question 1 of 1"));
        QCOMPARE(textOf(QStringLiteral("drillRemaining")), QStringLiteral("1 question left"));
        key(Qt::Key_B);
        QTRY_COMPARE(textOf(QStringLiteral("drillJudgementText")), QStringLiteral("Correct!"));
        key(Qt::Key_N);
        QTRY_VERIFY(shown(QStringLiteral("drillDone")));
        click(QStringLiteral("emptyStateAction"));
        QTRY_COMPARE(appRouter().location(), QStringLiteral("/practice/review"));
        QTRY_VERIFY(screensSettled(m_window));
    }

    // A long question on a short window: the judgement of an answer given by key (the focus does not
    // move) scrolls into view under the options.
    void drillJudgementComesIntoView()
    {
        m_window->resize(480, 600);
        auto restore = qScopeGuard([this] { m_window->resize(480, 800); });
        QStringList lines;
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral("Line %1 of a long passage that pushes the options below the fold.").arg(i);
        const QList<PackOption> options{{"A", "one"}, {"B", "two"}, {"C", "three"}, {"D", "four"}};
        DrillHolder::instance()->replace(Drill::start({DrillItem{"Physics", lines.join('\n'), options, "B", {}, "D"}},
                                                      7, "R5", QDateTime::currentDateTime()));
        go(QStringLiteral("/practice/drill"));
        QTRY_VERIFY(shown(QStringLiteral("drillOption_C")));
        QVERIFY(!wholeInView(item(QStringLiteral("drillOption_C"))));
        QQuickItem *judgement = item(QStringLiteral("drillJudgement"));
        QVERIFY(!judgement->isVisible());
        key(Qt::Key_C);
        QTRY_VERIFY(judgement->isVisible());
        QTRY_VERIFY(judgement->y() > item(QStringLiteral("drillOption_D"))->y()); // placed under the options
        QTRY_VERIFY(wholeInView(judgement));
        QCOMPARE(textOf(QStringLiteral("drillJudgementText")), QStringLiteral("Incorrect. The answer is B."));
    }

    // Home: the signed-in candidate's unfinished drill (not another's) and the weakest subject of the
    // last three results, whose action starts an untimed practice in it.
    void homeEntries()
    {
        QList<DrillItem> items;
        for (int i = 0; i < 4; ++i)
            items.append(DrillItem{"Physics", QStringLiteral("Q%1").arg(i), {}, "A", {}, {}});
        DrillHolder::instance()->replace(Drill::start(items, 7, "R4", QDateTime::currentDateTime()));
        const auto past = [](const char *id, const char *ended, double english, double physics) {
            return QJsonObject{{"session_id", id}, {"mode", "timed"}, {"ended_at", ended}, {"total_correct", 10}, {"total_questions", 80},
                               {"per_subject", QJsonArray{QJsonObject{{"subject", "English"}, {"correct", 5}, {"total", 40}, {"score", english}},
                                                          QJsonObject{{"subject", "Physics"}, {"correct", 5}, {"total", 40}, {"score", physics}}}}};
        };
        // The oldest (Physics' best) is beyond the last three: English is weakest of those.
        m_history = QJsonArray{past("h4", "2026-03-04T10:00:00Z", 50, 58), past("h3", "2026-03-03T10:00:00Z", 52, 60),
                               past("h2", "2026-03-02T10:00:00Z", 54, 62), past("h1", "2026-03-01T10:00:00Z", 90, 10)};
        PastResultsQuery::invalidateAll();
        go(QStringLiteral("/home"));
        QTRY_VERIFY(shown(QStringLiteral("drillRow")));
        QCOMPARE(textOf(QStringLiteral("drillRowText")), QStringLiteral("Drill: 4 questions left"));
        QTRY_VERIFY(shown(QStringLiteral("weakSubjectCard")));
        QCOMPARE(textOf(QStringLiteral("weakSubjectText")), QStringLiteral("Weakest subject: English"));
        QCOMPARE(textOf(QStringLiteral("weakSubjectDetail")), QStringLiteral("Average 52% in your last 3 results"));

        click(QStringLiteral("drillRow"));
        QTRY_COMPARE(appRouter().location(), QStringLiteral("/practice/drill"));
        QTRY_VERIFY(screensSettled(m_window));
        key(Qt::Key_Escape);
        QTRY_COMPARE(appRouter().location(), QStringLiteral("/home"));
        QTRY_VERIFY(screensSettled(m_window));

        // One action: an untimed practice in English, its most recent year.
        PracticeNotifier::instance()->reset();
        const int starts = m_server->count("start");
        click(QStringLiteral("practiseWeakButton"));
        QTRY_VERIFY2(appRouter().location() == QLatin1String("/practice"), qPrintable(AppNotices::instance().text()));
        QCOMPARE(m_server->count("start"), starts + 1);
        const QJsonObject body = m_server->last("start").json();
        QCOMPARE(body.value("mode").toString(), QStringLiteral("untimed"));
        QCOMPARE(body.value("subject").toString(), QStringLiteral("English"));
        QCOMPARE(body.value("year").toInt(), 2021);
        PracticeNotifier::instance()->reset();

        // Another candidate on the same computer does not see it.
        signIn(8);
        go(QStringLiteral("/home"));
        QVERIFY(!shown(QStringLiteral("drillRow")));
        signIn(7);
    }

private:
    int screenValueNumber() const
    {
        QObject *b = findBackendOnCurrentScreen(m_window, "tuvek::PracticeScreenBackend");
        return b ? b->property("number").toInt() : 0;
    }
};

TUVEK_QML_TEST_MAIN(StudyScreensTest)
#include "tst_study_screens.moc"
