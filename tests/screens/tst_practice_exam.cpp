// The examination screen as a candidate uses it, through real keys, clicks and hovering in the window:
// tooltips never switch the keys off, sheets and dialogs answer to their obvious keys, leaving takes
// nothing more, J jumps (to every subject, earlier ones too), the key map shows, the chosen option and
// the current question's cell stay in view, a subject answered to its end counts as completed, and the
// timer bar measures the session's own duration.
#include "PracticeScreenTest.h"

#include <QDateTime>
#include <QScopeGuard>

namespace {

// True when a tooltip shows: a visible popup that leaves the keyboard focus where it is.
bool tooltipShown(QQuickWindow *window)
{
    const QList<QQuickItem *> top = window->contentItem()->childItems();
    for (QQuickItem *overlay : top) {
        if (!overlay->inherits("QQuickOverlay"))
            continue;
        const QList<QQuickItem *> children = overlay->childItems();
        for (QQuickItem *child : children)
            if (child->isVisible() && child->inherits("QQuickPopupItem") && !child->hasFocus())
                return true;
    }
    return false;
}

// True when all of `item` shows inside `view` (a scrolling area).
bool inView(QQuickItem *item, QQuickItem *view)
{
    if (!item || !view)
        return false;
    const QRectF shown = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r);
}

QString accessibleNameOf(QObject *item)
{
    QObject *a = item ? accessibleAttached(item) : nullptr;
    return a ? a->property("name").toString() : QString();
}

} // namespace

void PracticeScreenTest::tooltipsLeaveTheKeysOn_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("hovered");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("option");
    QTest::newRow("action bar button") << 480 << "skipButton" << int(Qt::Key_B) << 1;
    QTest::newRow("close button") << 480 << "closeButton" << int(Qt::Key_C) << 2;
    QTest::newRow("navigator cell") << 1280 << "navQuestion_3" << int(Qt::Key_D) << 3;
}

void PracticeScreenTest::tooltipsLeaveTheKeysOn()
{
    QFETCH(int, width);
    QFETCH(QString, hovered);
    QFETCH(int, key);
    QFETCH(int, option);
    m_window->resize(width, 800);
    auto restore = qScopeGuard([this] {
        QTest::mouseMove(m_window, QPoint(2, m_window->height() - 2));
        m_window->resize(480, 800);
    });
    openSession("timed");
    QTest::mouseMove(m_window, centreOf(hovered));
    QTRY_VERIFY_WITH_TIMEOUT(tooltipShown(m_window), 5000);
    this->key(Qt::Key(key));
    QTRY_COMPARE(states().value(option).toInt(), 1 /* selected */);
    QCOMPARE(*PracticeNotifier::instance()->state().question()->selectedLetter, QString(QChar(u'A' + option)));
    // Moving works too while the tooltip shows.
    this->key(Qt::Key_N);
    QTRY_COMPARE(screenValue("number").toInt(), 2);
}

void PracticeScreenTest::revealSheetGoesOnWithItsKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("N") << int(Qt::Key_N);
}

void PracticeScreenTest::revealSheetGoesOnWithItsKeys()
{
    QFETCH(int, key);
    openSession("untimed");
    this->key(Qt::Key_N);
    QTRY_VERIFY(isOpen("revealSheet"));
    QTRY_COMPARE(focusedName(), QStringLiteral("continueButton"));
    QCOMPARE(screenValue("number").toInt(), 1);
    this->key(Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_COMPARE(screenValue("number").toInt(), 2);
    QTRY_VERIFY(!isOpen("revealSheet"));
    QCOMPARE(states(), (QVariantList{0, 0, 0, 0}));  // the key answered nothing
}

// "Submit anyway?" takes Y (a Y right after the one that closed the first question is not taken), its
// main button has the focus; offline, the notice says where the answers are kept.
void PracticeScreenTest::submitAnywayTakesY()
{
    openSession("timed");
    const int forced = m_server->count("force-submit");
    key(Qt::Key_S);
    QTRY_VERIFY(isOpen("examSubmitDialog"));
    QTRY_COMPARE(focusedName(), QStringLiteral("submitYButton"));
    key(Qt::Key_Y);
    QTRY_VERIFY(isOpen("submitAnywayDialog"));
    QTRY_COMPARE(focusedName(), QStringLiteral("submitAnywayButton"));

    // A double press: the second Y arrives while the dialog has only just opened.
    QObject *dialog = find("submitAnywayDialog");
    dialog->setProperty("openedAt", QDateTime::currentMSecsSinceEpoch());
    key(Qt::Key_Y);
    QTest::qWait(50);
    QVERIFY(isOpen("submitAnywayDialog"));
    QCOMPARE(m_server->count("force-submit"), forced);

    // Offline: the submission fails and says the answers stay on this computer.
    m_server->goOffline();
    auto online = qScopeGuard([this] { m_server->goOnline(); });
    dialog->setProperty("openedAt", 0);
    key(Qt::Key_Y);
    QTRY_VERIFY(!isOpen("submitAnywayDialog"));
    QTRY_COMPARE(AppNotices::instance().text(),
                 QStringLiteral("No connection. Your answers are saved on this computer. Try again when you are online."));
    QCOMPARE(appRouter().location(), QStringLiteral("/practice"));

    m_server->goOnline();
    key(Qt::Key_S);
    QTRY_VERIFY(isOpen("examSubmitDialog"));
    key(Qt::Key_Y);
    QTRY_VERIFY(isOpen("submitAnywayDialog"));
    find("submitAnywayDialog")->setProperty("openedAt", 0);
    key(Qt::Key_Y);
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/practice/results"));
    QCOMPARE(m_server->count("force-submit"), forced + 1);  // the offline try never reached it
}

// After "Leave" (pressed with Return: the focused main button), until the last answers are sent the
// page says it is leaving and takes no answer, move, sheet or second leave question.
void PracticeScreenTest::leavingTakesNothingMore()
{
    openSession("timed");
    m_server->hold("sync");
    // Never left held for the next case (the app would give up on the reply meanwhile).
    auto unhold = qScopeGuard([this] {
        m_server->hold("sync", false);
        while (m_server->heldCount() > 0)
            m_server->release();
    });
    key(Qt::Key_A);
    QTRY_COMPARE(states().value(0).toInt(), 1);
    mouseClick("closeButton");
    QTRY_VERIFY(isOpen("leaveDialog"));
    QTRY_COMPARE(focusedName(), QStringLiteral("leaveButton"));
    key(Qt::Key_Return);
    QTRY_VERIFY(screenValue("leaving").toBool());
    QVERIFY(item("leavingOverlay")->isVisible());
    QCOMPARE(appRouter().location(), QStringLiteral("/practice"));

    for (Qt::Key k : {Qt::Key_B, Qt::Key_N, Qt::Key_P, Qt::Key_J, Qt::Key_S, Qt::Key_Escape})
        key(k);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf("option_C"));
    mouseClick("closeButton");
    QTest::qWait(50);
    QCOMPARE(states(), (QVariantList{1, 0, 0, 0}));
    QCOMPARE(screenValue("number").toInt(), 1);
    for (const char *popup : {"leaveDialog", "examSubmitDialog", "jumpSheet"})
        QVERIFY2(!isOpen(QString::fromLatin1(popup)), popup);

    unhold.dismiss();
    m_server->hold("sync", false);
    m_server->release();
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/home"));
}

// J opens the jump sheet with the number field ready; Tab and the arrows reach the subject rows, Return
// opens one: a later subject and an earlier one.
void PracticeScreenTest::jumpKeyReachesEverySubject()
{
    openSession("timed", 3);
    QCOMPARE(accessibleNameOf(find("jumpButton")), QStringLiteral("Jump (J)"));
    key(Qt::Key_J);
    QTRY_VERIFY(isOpen("jumpSheet"));
    QTRY_COMPARE(focusedName(), QStringLiteral("jumpNumberField"));
    key(Qt::Key_3);
    key(Qt::Key_Return);
    QTRY_COMPARE(screenValue("number").toInt(), 3);
    QTRY_VERIFY(!isOpen("jumpSheet"));
    QCOMPARE(states(), (QVariantList{0, 0, 0, 0}));

    key(Qt::Key_J);
    QTRY_VERIFY(isOpen("jumpSheet"));
    QTRY_COMPARE(focusedName(), QStringLiteral("jumpNumberField"));
    key(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("jumpGoButton"));
    key(Qt::Key_Tab);  // the current subject's row is skipped
    QCOMPARE(focusedName(), QStringLiteral("jumpSubject_Physics"));
    key(Qt::Key_Down);
    QCOMPARE(focusedName(), QStringLiteral("jumpSubject_Chemistry"));
    key(Qt::Key_Up);
    QCOMPARE(focusedName(), QStringLiteral("jumpSubject_Physics"));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QTRY_COMPARE(screenValue("subject").toString(), QStringLiteral("Chemistry"));
    QCOMPARE(screenValue("number").toInt(), 1);

    // Back to the first subject, which Previous never reaches.
    key(Qt::Key_J);
    QTRY_VERIFY(isOpen("jumpSheet"));
    QTRY_COMPARE(focusedName(), QStringLiteral("jumpNumberField"));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("jumpSubject_English"));
    key(Qt::Key_Return);
    QTRY_COMPARE(screenValue("subject").toString(), QStringLiteral("English"));
}

// The keys are on the page (a quiet line) and in a sheet opened with "?" or F1.
void PracticeScreenTest::keyMapIsShown()
{
    openSession("timed");
    auto *line = item("keyMapLine");
    QVERIFY(line && line->isVisible());
    for (const char *part : {"A\u2013D answer", "N next", "P previous", "J jump", "S submit", "? all keys"})
        QVERIFY2(line->property("text").toString().contains(QString::fromUtf8(part)), part);

    key(Qt::Key_Question, Qt::ShiftModifier);
    QTRY_VERIFY(isOpen("keyMapSheet"));
    QTRY_COMPARE(focusedName(), QStringLiteral("keyMapClose"));
    key(Qt::Key_A);  // the sheet is over the page
    QTest::qWait(50);
    QCOMPARE(states().value(0).toInt(), 0);
    key(Qt::Key_Return);
    QTRY_VERIFY(!isOpen("keyMapSheet"));

    key(Qt::Key_F1);
    QTRY_VERIFY(isOpen("keyMapSheet"));
    key(Qt::Key_Escape);
    QTRY_VERIFY(!isOpen("keyMapSheet"));
    QTest::qWait(50);
    QVERIFY(!isOpen("leaveDialog"));  // Escape closed the sheet only
    key(Qt::Key_B);
    QTRY_COMPARE(states().value(1).toInt(), 1);
}

// A tall question on a short window: the option chosen by key scrolls into view, down and back up.
void PracticeScreenTest::chosenOptionComesIntoView()
{
    m_window->resize(480, 600);
    auto restore = qScopeGuard([this] { m_window->resize(480, 800); });
    m_start = [this](const PracticeRequest &) {
        const QJsonObject pack = PracticeServer::withFirstQuestion(m_server->packFor("English"), [](QJsonObject &q) {
            QStringList lines;
            for (int i = 1; i <= 30; ++i)
                lines << QStringLiteral("Line %1 of a long passage that pushes the options below the fold.").arg(i);
            q.insert("question_text", lines.join("\n"));
        });
        return CannedReply{200, m_server->startReply(pack)};
    };
    openSession("timed");
    m_start = nullptr;
    auto *area = item("questionArea");
    QVERIFY(!inView(item("option_D"), area));
    key(Qt::Key_D);
    QTRY_COMPARE(states().value(3).toInt(), 1);
    QTRY_VERIFY(inView(item("option_D"), area));
    QVERIFY(area->property("contentY").toReal() > 0);
    // Scrolled back up to the top of the question (the options below the fold again): A comes into view
    // when chosen.
    area->setProperty("contentY", 0);
    QVERIFY(!inView(item("option_A"), area));
    key(Qt::Key_A);
    QTRY_VERIFY(inView(item("option_A"), area));
}

// 60 questions at 1280 x 800: the side navigator keeps the current question's cell in view.
void PracticeScreenTest::navigatorFollowsTheCurrentQuestion()
{
    m_window->resize(1280, 800);
    m_server->questionsPerSubject = 60;
    auto restore = qScopeGuard([this] {
        m_window->resize(480, 800);
        m_server->questionsPerSubject = 4;
    });
    openSession("timed");
    auto *area = item("sideNavigatorArea");
    QVERIFY(area && area->isVisible());
    QTRY_VERIFY(inView(item("navQuestion_1"), area));
    QVERIFY(!inView(item("navQuestion_58"), area));
    key(Qt::Key_J);
    QTRY_COMPARE(focusedName(), QStringLiteral("jumpNumberField"));
    key(Qt::Key_5);
    key(Qt::Key_8);
    key(Qt::Key_Return);
    QTRY_COMPARE(screenValue("number").toInt(), 58);
    QTRY_VERIFY(inView(item("navQuestion_58"), area));
    key(Qt::Key_N);
    key(Qt::Key_N);
    QTRY_COMPARE(screenValue("number").toInt(), 60);
    QTRY_VERIFY(inView(item("navQuestion_60"), area));
    key(Qt::Key_J);
    QTRY_COMPARE(focusedName(), QStringLiteral("jumpNumberField"));
    key(Qt::Key_2);
    key(Qt::Key_Return);
    QTRY_COMPARE(screenValue("number").toInt(), 2);
    QTRY_VERIFY(inView(item("navQuestion_2"), area));
}

// Every question of both subjects answered, S and Y on the last question without pressing N first:
// submitted as a completed examination (no "Submit anyway?"), with both subjects in the position sent.
void PracticeScreenTest::answeringEverythingIsNotEarly()
{
    openSession("timed", 2);
    const int submitted = m_server->count("submit");
    const int forced = m_server->count("force-submit");
    for (int n = 1; n <= 4; ++n) {
        key(Qt::Key_B);
        QTRY_COMPARE(states().value(1).toInt(), 1);
        key(Qt::Key_N);
        QTRY_COMPARE(screenValue("number").toInt(), n == 4 ? 1 : n + 1);
    }
    QTRY_COMPARE(screenValue("subject").toString(), QStringLiteral("Physics"));
    for (int n = 1; n <= 4; ++n) {
        key(Qt::Key_C);
        QTRY_COMPARE(states().value(2).toInt(), 1);
        if (n < 4) {
            key(Qt::Key_N);
            QTRY_COMPARE(screenValue("number").toInt(), n + 1);
        }
    }
    key(Qt::Key_S);
    QTRY_VERIFY(isOpen("examSubmitDialog"));
    key(Qt::Key_Y);
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/practice/results"));
    QCOMPARE(m_server->count("force-submit"), forced);
    QCOMPARE(m_server->count("submit"), submitted + 1);
    const QJsonArray completed = m_server->last("submit").position().value("subjects_completed").toArray();
    QCOMPARE(completed, (QJsonArray{"English", "Physics"}));
}

void PracticeScreenTest::timerBarMeasuresTheSession_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<double>("fill");
    QTest::newRow("10-minute demo, start") << 10 << 0 << 1.0;
    QTest::newRow("10-minute demo, half gone") << 10 << 300 << 0.5;
    QTest::newRow("120 minutes, start") << 120 << 0 << 1.0;
}

void PracticeScreenTest::timerBarMeasuresTheSession()
{
    QFETCH(int, minutes);
    QFETCH(int, elapsed);
    QFETCH(double, fill);
    m_server->examDurationMinutes = minutes;
    m_server->serverElapsedSeconds = elapsed;
    auto restore = qScopeGuard([this] {
        m_server->examDurationMinutes = 120;
        m_server->serverElapsedSeconds = 0;
    });
    openSession("timed");
    key(Qt::Key_N);
    QTRY_COMPARE(screenValue("number").toInt(), 2);
    auto *bar = item("timerFill");
    QVERIFY(bar && bar->parentItem());
    const qreal share = bar->width() / bar->parentItem()->width();
    QVERIFY2(qAbs(share - fill) < 0.02, qPrintable(QString::number(share)));
}
