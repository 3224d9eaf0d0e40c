// The practice screen's test program: the app's real window against a loopback practice server.
// Its cases live in tst_practice_screen.cpp (keys, dialogs, saving, setup) and tst_practice_aids.cpp
// (calculator, time warnings, accessibility).
#pragma once

#include "../practice/tst_practice_controller_fixture.h"
#include "core/AppSettings.h"
#include "features/practice/SaveStatus.h"
#include "providers/practice/PracticeNotifier.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "support/RootWindow.h"
#include "support/ScreenQuery.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;

// The catalog path scripted in initTestCase. Its reply depends on m_catalogFails.
inline const QString kCatalogPath = QStringLiteral("/app/v1/catalog/meta");

class PracticeScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PracticeServer> m_server;
    SignedInWindow m_app;
    QQuickWindow *m_window = nullptr;
    // Counts the sessions opened so far. openSession uses it to give each session a new id: S1, S2
    // and so on.
    int m_sessions = 0;
    bool m_catalogFails = false;  // the catalog's reply is a 503 while set
    // Replies of "start" and "current" for the test running now; the server's own when empty.
    PracticeServer::Handler m_start;
    PracticeServer::Handler m_current;
    // The reply for "pack". When it is empty, the server's pack for the requested subject is used.
    PracticeServer::Handler m_pack;

    bool settled() const { return screensSettled(m_window); }
    QObject *find(const QString &name) const { return findOnCurrentScreen(m_window, name); }
    bool isOpen(const QString &name) const { return isOpenOnCurrentScreen(m_window, name); }
    QVariant screenValue(const char *property) const
    {
        // The backend is found by its class name on the current screen. Without one, the result is
        // an invalid QVariant, so property checks fail instead of crashing.
        QObject *backend = findBackendOnCurrentScreen(m_window, "tuvek::PracticeScreenBackend");
        return backend ? backend->property(property) : QVariant();
    }
    QVariantList states() const { return screenValue("optionStates").toList(); }
    void click(const QString &name)
    {
        QObject *button = find(name);
        QVERIFY2(button, qPrintable(name));
        // Emits the button's clicked signal directly, with no mouse event, so neither the item's
        // position nor its visibility affects it. For a real click, use mouseClick.
        QMetaObject::invokeMethod(button, "clicked");
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(m_window, k, m); }
    QQuickItem *item(const QString &name) const { return qobject_cast<QQuickItem *>(find(name)); }
    // The centre of the item called `name` in the window.
    QPoint centreOf(const QString &name) const
    {
        QQuickItem *it = item(name);
        // Maps the item's own centre to window coordinates, so a 100×40 item gives local (50, 20)
        // in scene terms. A missing item gives QPoint(), which is (0, 0).
        return it ? it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint() : QPoint();
    }
    // A real click with the mouse in the window, on the item called `name`.
    void mouseClick(const QString &name)
    {
        // Requires a visible item, so the click never lands on (0, 0) or on a hidden control.
        QVERIFY2(item(name) && item(name)->isVisible(), qPrintable(name));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(name));
    }
    // The setup page, pushed over the home screen.
    void openSetupFromHome()
    {
        // go() replaces the stack with home, and push() places setup above it, so going back
        // leaves setup for home.
        QVERIFY(appRouter().go("/home"));
        appRouter().push("/practice/setup");
        QTRY_VERIFY(settled());
    }
    // The name of the item that has the keyboard focus.
    QString focusedName() const
    {
        // Empty when no item has the active focus.
        return m_window->activeFocusItem() ? m_window->activeFocusItem()->objectName() : QString();
    }

    // A fresh session of `mode` on the practice screen.
    void openSession(const QString &mode, int subjects = 2)
    {
        // Clears the previous session from the app-wide notifier before the server is re-scripted.
        PracticeNotifier::instance()->reset();
        m_server->sessionId = QStringLiteral("S%1").arg(++m_sessions);
        m_server->mode = mode;
        // Takes the first `subjects` names: 2 gives English and Physics, and any count of 4 or
        // more gives all four.
        m_server->subjects = QStringList{"English", "Physics", "Chemistry", "Biology"}.mid(0, subjects);
        // The session is started and awaited before navigating, so the practice screen opens onto
        // a running session with mode `mode`, no practice set, government questions, English,
        // 2021.
        QVERIFY(await(PracticeNotifier::instance()->startPractice(mode, std::nullopt, "government",
                                                                 "English", 2021)));
        // Going home first pops any screen left over from the previous test, so the practice push
        // starts from a known stack.
        QVERIFY(appRouter().go("/home"));
        QTRY_VERIFY(settled());
        appRouter().push("/practice");
        QTRY_VERIFY(settled());
        // Waiting for the question card and option A ensures the keys have a target before a test
        // sends them.
        QTRY_VERIFY(find("questionCard"));
        QTRY_VERIFY(find("option_A"));
        // Key clicks are sent to this window, so it is activated before a test uses them.
        m_window->requestActivate();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<PracticeServer>();
        // While m_catalogFails is set, the catalog answers 503 with error "service_busy".
        // Otherwise it answers a fixed catalog: two subjects, English years 2021 and 2020, one
        // practice set and two modes.
        m_server->on(kCatalogPath, [this](const PracticeRequest &) {
            if (m_catalogFails)
                return CannedReply{503, QJsonObject{{"success", false},
                                                    {"detail", QJsonObject{{"error", "service_busy"},
                                                                           {"message", "Service busy"}}}}};
            return CannedReply{200, QJsonObject{
                {"success", true},
                {"subjects", QJsonArray{"English", "Physics"}},
                {"years_by_subject", QJsonObject{{"English", QJsonArray{2021, 2020}}}},
                {"practice_sets", QJsonArray{QJsonObject{{"id", 7}, {"name", "Mock A"}}}},
                {"modes", QJsonArray{QJsonObject{{"key", "timed"}, {"label", "Timed"}},
                                     QJsonObject{{"key", "untimed"}, {"label", "Untimed"}}}}}};
        });
        m_server->on("start", [this](const PracticeRequest &r) {
            // Without a scripted reply, "start" answers with the pack of the first scripted
            // subject. value(0) gives an empty subject when the list is empty.
            return m_start ? m_start(r) : CannedReply{200, m_server->startReply(m_server->packFor(m_server->subjects.value(0)))};
        });
        m_server->on("current", [this](const PracticeRequest &r) {
            // By default "current" answers success false, so there is no session to resume.
            return m_current ? m_current(r) : CannedReply{200, QJsonObject{{"success", false}}};
        });
        m_server->on("pack", [this](const PracticeRequest &r) {
            if (m_pack)
                return m_pack(r);
            // Answers with the server's pack for the subject named in the query.
            const QString subject = r.query.queryItemValue("subject");
            return CannedReply{200, QJsonObject{{"success", true}, {"pack", m_server->packFor(subject)}}};
        });
        QString failure;
        // One window serves every case. When it cannot open, `failure` carries the reason into the
        // failed check.
        m_window = m_app.open(m_server->baseUrl(), failure);
        QVERIFY2(m_window, qPrintable(failure));
    }
    void cleanupTestCase()
    {
        // The notifier is reset before the window closes, so no session outlives the test
        // program's window.
        PracticeNotifier::instance()->reset();
        m_app.close();
    }

    // Cases defined in tst_practice_screen.cpp. Each one shares the server and window that
    // initTestCase sets up once.
    void keysAnswerOnceAndModifiersDoNothing();
    void letterWithoutOptionIsIgnored();
    void submitDialogTakesOneY();
    void lettersDoNothingUnderDialogsAndSheets();
    void feedbackLocksLetters();
    void revealThenMoveOnWithoutSecondReveal();
    void jumpSheetNumberRules();
    void oneSubjectJumpSheetFocusesTheField();
    void navigatorShowsAnsweredAndJumps();
    void leavingGoesHome();
    void leavingWithAnswersNotSaved();
    void savedIndicatorFollowsTheEngine();
    // A _data function supplies the rows for the case of the same name that follows it.
    void saveStatusTexts_data();
    void saveStatusTexts();
    void setupStartsAndOpensPractice();
    void setupOffersResume_data();
    void setupOffersResume();
    void resumeReturnsToWhereTheCandidateWas();
    void leavingSetupWhileStartRuns();
    void failedCatalogIsTriedAgain();
    void highlightedListEntryReads_data();
    void highlightedListEntryReads();
    // The examination aids on the page (tst_practice_aids.cpp).
    void calculatorOnThePage_data();
    void calculatorOnThePage();
    void timeWarningShowsWithoutTakingTheFocus();
    void timeMovesOnScreen();
    void optionsAreNamedAndScaled();
    void everyControlIsReachedByTab();
    // The examination as a candidate uses it (tst_practice_exam.cpp).
    void tooltipsLeaveTheKeysOn_data();
    void tooltipsLeaveTheKeysOn();
    void revealSheetGoesOnWithItsKeys_data();
    void revealSheetGoesOnWithItsKeys();
    void submitAnywayTakesY();
    void leavingTakesNothingMore();
    void jumpKeyReachesEverySubject();
    void keyMapIsShown();
    void chosenOptionComesIntoView();
    void navigatorFollowsTheCurrentQuestion();
    void answeringEverythingIsNotEarly();
    void timerBarMeasuresTheSession_data();
    void timerBarMeasuresTheSession();
    // Question pictures (tst_practice_pictures.cpp).
    void picturesOfEverySubjectArriveWithTheirPacks();
    void widePictureFitsTheQuestion_data();
    void widePictureFitsTheQuestion();
};
