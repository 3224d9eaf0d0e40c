// The practice and setup screens in the app's real window with real key events, against a loopback
// practice server: the exam keyboard, the reveal, the submit dialogs, the saved indicator through
// offline and back, and the setup page's start, resume and cancel paths.
#include "PracticeScreenTest.h"
#include "support/QmlErrorGate.h"

#include "core/Preferences.h"
#include "features/practice/PracticeSetupBackend.h"
#include "providers/practice/CatalogProvider.h"
#include "support/ReadOnlyFolder.h"
#include "widgets/AppTheme.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <cmath>

// Shift still lets a letter answer, while Ctrl+S and Alt+N must neither open the submit dialog nor
// move on; an auto-repeated C must count as a single answer that replaces A.
void PracticeScreenTest::keysAnswerOnceAndModifiersDoNothing()
{
    openSession("timed");
    key(Qt::Key_A, Qt::ShiftModifier);
    // States are per option in order A, B, C, D; the value 1 marks the selected option.
    QTRY_COMPARE(states().value(0).toInt(), 1 /* selected */);
    key(Qt::Key_S, Qt::ControlModifier);
    key(Qt::Key_N, Qt::AltModifier);
    QVERIFY(!isOpen("examSubmitDialog"));
    QCOMPARE(screenValue("number").toInt(), 1);

    // Holding C: one answer, however long the key repeats.
    QTest::sendKeyEvent(QTest::KeyAction::Press, m_window, Qt::Key_C, 'c', {});
    for (int i = 0; i < 4; ++i) {
        // The last argument marks the event as an auto-repeat; sendEvent delivers it
        // synchronously, so all four repeats arrive between the press and the release.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c", true);
        QGuiApplication::sendEvent(m_window, &repeat);
    }
    QTest::sendKeyEvent(QTest::KeyAction::Release, m_window, Qt::Key_C, 'c', {});
    // C is index 2; A at index 0 falling back to 0 shows that the new letter replaces the earlier
    // choice rather than adding to it.
    QTRY_COMPARE(states().value(2).toInt(), 1);
    QCOMPARE(states().value(0).toInt(), 0);
    // The timed mode shows the timer; the header follows the subject.
    QVERIFY(find("timerBar")->property("visible").toBool());
}

// The first question gets only A, B and C, so D has no option and must select nothing.
void PracticeScreenTest::letterWithoutOptionIsIgnored()
{
    m_start = [this](const PracticeRequest &) {
        const QJsonObject pack = PracticeServer::withFirstQuestion(m_server->packFor("English"), [](QJsonObject &q) {
            q.insert("options", QJsonObject{{"A", "one"}, {"B", "two"}, {"C", "three"}});
        });
        return CannedReply{200, m_server->startReply(pack)};
    };
    openSession("timed");
    // Cleared once the session is open, so only this session's start reply carries the
    // three-option question.
    m_start = nullptr;
    key(Qt::Key_D);
    // The check is for something that must not happen, so QTRY would pass at once; a fixed wait
    // gives a stray selection time to show.
    QTest::qWait(100);
    // Three entries, one per option; the indicator still reads saved because nothing was answered.
    QCOMPARE(states(), (QVariantList{0, 0, 0}));
    QVERIFY(!PracticeNotifier::instance()->state().question()->selectedLetter);
    QCOMPARE(find("saveIndicator")->property("text").toString(), QStringLiteral("All answers saved"));
}

void PracticeScreenTest::submitDialogTakesOneY()
{
    openSession("timed");
    // Counts are taken before acting so the later checks are differences, whatever earlier tests
    // sent to the shared server.
    const int forced = m_server->count("force-submit");
    const int submitted = m_server->count("submit");
    key(Qt::Key_S);
    QTRY_VERIFY(isOpen("examSubmitDialog"));
    key(Qt::Key_A);  // letters do nothing while it is open
    // Two Ys: the first confirms the submit dialog, the second must not also confirm the "Submit
    // anyway?" dialog it opens, which is why force-submit is still unchanged below.
    key(Qt::Key_Y);
    key(Qt::Key_Y);
    // Subjects are left: one "Submit anyway?" question, nothing submitted yet.
    QTRY_VERIFY(isOpen("submitAnywayDialog"));
    QCOMPARE(states().value(0).toInt(), 0);
    QCOMPARE(m_server->count("force-submit"), forced);
    QVERIFY(find("submitAnywayText")->property("text").toString().contains("Remaining: English, Physics"));
    click("submitAnywayButton");
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/practice/results"));
    QCOMPARE(m_server->count("force-submit"), forced + 1);
    // With subjects left, confirming goes through force-submit only; the plain submit count stays
    // the same.
    QCOMPARE(m_server->count("submit"), submitted);
}

void PracticeScreenTest::lettersDoNothingUnderDialogsAndSheets()
{
    openSession("timed");
    // The two lists are paired by index: clicking opener i opens popup i.
    const QStringList openers{"jumpButton", "closeButton", "navigatorButton"};
    const QStringList popups{"jumpSheet", "leaveDialog", "navigatorSheet"};
    for (int i = 0; i < openers.size(); ++i) {
        click(openers[i]);
        // Either the popup reports itself open or an object of that name exists in the window.
        QTRY_VERIFY2(isOpen(popups[i]) || m_window->findChild<QObject *>(popups[i]), qPrintable(popups[i]));
        // These cover answering, next, previous and submit; none may act while a popup is up.
        for (Qt::Key k : {Qt::Key_A, Qt::Key_N, Qt::Key_P, Qt::Key_S})
            key(k);
        QTest::qWait(50);
        QCOMPARE(states().value(0).toInt(), 0);
        QCOMPARE(screenValue("number").toInt(), 1);
        QVERIFY(!isOpen("examSubmitDialog"));
        // Popups are closed and given 300 ms to finish before the next opener is clicked.
        AppRouter::closePopupsUnder(m_window);
        QTest::qWait(300);
    }
    QCOMPARE(appRouter().location(), QStringLiteral("/practice"));  // the leave dialog was dismissed
}

void PracticeScreenTest::feedbackLocksLetters()
{
    openSession("untimed");
    // The untimed mode marks the answer at once: 2 for the correct option, 3 for the chosen wrong
    // one.
    key(Qt::Key_B);  // wrong: A is correct
    QTRY_COMPARE(states(), (QVariantList{2, 3, 0, 0}));  // correct, wrong, idle, idle
    QVERIFY(find("explanationCard")->property("visible").toBool());
    key(Qt::Key_C);
    QTest::qWait(50);
    // After the feedback, C changes neither the marks nor the recorded letter B.
    QCOMPARE(states(), (QVariantList{2, 3, 0, 0}));
    QCOMPARE(*PracticeNotifier::instance()->state().question()->selectedLetter, QStringLiteral("B"));
    QVERIFY(!find("timerBar")->property("visible").toBool());
}

void PracticeScreenTest::revealThenMoveOnWithoutSecondReveal()
{
    openSession("untimed");
    // In the untimed mode, N on an unanswered question opens the reveal sheet instead of moving
    // on.
    key(Qt::Key_N);
    QTRY_VERIFY(isOpen("revealSheet"));
    QCOMPARE(find("revealAnswer")->property("text").toString(), QStringLiteral("Correct answer: A"));
    QCOMPARE(screenValue("number").toInt(), 1);
    key(Qt::Key_B);  // nothing under the sheet
    click("continueButton");
    QTRY_COMPARE(screenValue("number").toInt(), 2);
    key(Qt::Key_P);
    QTRY_COMPARE(screenValue("number").toInt(), 1);
    // Skipping from question 1, already revealed, moves straight on; the sheet must not open a
    // second time.
    click("skipButton");
    QTRY_COMPARE(screenValue("number").toInt(), 2);
    QVERIFY(!isOpen("revealSheet"));
}

void PracticeScreenTest::jumpSheetNumberRules()
{
    openSession("timed");
    click("jumpButton");
    QTRY_VERIFY(isOpen("jumpSheet"));
    auto *field = qobject_cast<QQuickItem *>(find("jumpNumberField"));
    QTRY_VERIFY(field->hasActiveFocus());  // ready for a number, the subject list below it
    QVERIFY(find("jumpSubject_Physics"));
    // With 4 questions, 9 is out of range and Go shows the range error instead of jumping.
    QTest::keyClick(m_window, Qt::Key_9);  // digits are typed, not shortcuts
    click("jumpGoButton");
    QTRY_COMPARE(find("jumpError")->property("text").toString(), QStringLiteral("Enter a number between 1 and 4"));
    // Set directly rather than typed; the surrounding spaces must still be accepted as 3.
    field->setProperty("text", " 3 ");
    key(Qt::Key_Return);
    QTRY_COMPARE(screenValue("number").toInt(), 3);
    QVERIFY(!isOpen("jumpSheet"));
}

void PracticeScreenTest::oneSubjectJumpSheetFocusesTheField()
{
    openSession("timed", 1);
    click("jumpButton");
    QTRY_VERIFY(isOpen("jumpSheet"));
    auto *field = qobject_cast<QQuickItem *>(find("jumpNumberField"));
    QTRY_VERIFY(field->hasActiveFocus());
    QVERIFY(!find("jumpSubject_English"));  // no subject list with a single subject
    // With one subject the field takes the digit; states below show it answered nothing.
    QTest::keyClick(m_window, Qt::Key_4);
    key(Qt::Key_Return);
    QTRY_COMPARE(screenValue("number").toInt(), 4);
    QCOMPARE(states().value(0).toInt(), 0);  // the digit answered nothing
}

void PracticeScreenTest::navigatorShowsAnsweredAndJumps()
{
    openSession("timed");
    key(Qt::Key_B);
    // The "answered" value holds one entry per question; the first becomes 1 after B.
    QTRY_COMPARE(screenValue("answered").toList().value(0).toInt(), 1);
    click("navigatorButton");
    QTRY_VERIFY(isOpen("navigatorSheet"));
    QObject *first = find("navQuestion_1");
    QObject *third = find("navQuestion_3");
    QVERIFY(first && third);
    QVERIFY(first->property("isAnswered").toBool());
    QVERIFY(first->property("isCurrent").toBool());
    QVERIFY(!third->property("isAnswered").toBool());
    // Invokes the delegate's clicked member by name, so no pointer position is needed.
    QMetaObject::invokeMethod(third, "clicked");
    QTRY_COMPARE(screenValue("number").toInt(), 3);
    QTRY_VERIFY(!isOpen("navigatorSheet"));
}

void PracticeScreenTest::leavingGoesHome()
{
    openSession("untimed");
    QVERIFY(!find("demoChip")->property("visible").toBool());  // signed in: no DEMO chip
    click("closeButton");
    QTRY_VERIFY(isOpen("leaveDialog"));
    QCOMPARE(find("leaveText")->property("text").toString(),
             QStringLiteral("Your progress is saved. You can resume later."));
    click("leaveButton");
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/home"));
    // After leaving, the notifier holds no question: the session is closed, not just hidden.
    QVERIFY(!PracticeNotifier::instance()->state().question());
}

// With the data folder read-only and the connection down, an answer is neither saved nor sent: the
// leave dialog does not say "saved", leaving says how many answers would be lost and the candidate can
// stay; once the connection is back, leaving sends the answer and goes home.
void PracticeScreenTest::leavingWithAnswersNotSaved()
{
    openSession("timed");
    const QString file = Preferences::instance()->filePath();
    // Waits until the preferences file exists, so its folder exists before it is made read-only.
    QTRY_VERIFY(QFileInfo::exists(file));
    ReadOnlyFolder readOnly(QFileInfo(file).absolutePath());
    if (!readOnly.active())
        QSKIP("this system cannot make a folder read-only here");
    key(Qt::Key_B);
    // The read-only folder makes the local write fail, so the answer is Unsaved; going offline
    // then stops the send as well.
    QTRY_COMPARE(PracticeNotifier::instance()->saveState(), SaveState::Unsaved);
    m_server->goOffline();

    // Real mouse clicks here, as a candidate would leave.
    mouseClick("closeButton");
    QTRY_VERIFY(isOpen("leaveDialog"));
    QCOMPARE(find("leaveText")->property("text").toString(),
             QStringLiteral("1 answer is not saved on this computer yet. Leaving tries once more to save or send it. "
                            "The timer keeps running while you are away."));
    mouseClick("leaveButton");
    // Leaving first retries the save and the send, so the dialog can take up to 10 s to appear.
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("unsavedLeaveDialog"), 10000);
    QCOMPARE(find("unsavedLeaveText")->property("text").toString(),
             QStringLiteral("1 answer could not be saved on this computer or sent. Stay on this page and try again "
                            "when the connection or the disk is back. If you leave, it is kept only until the app closes."));
    mouseClick("unsavedStayButton");
    QTRY_VERIFY(!isOpen("unsavedLeaveDialog"));
    QCOMPARE(appRouter().location(), QStringLiteral("/practice"));
    // Staying keeps the session and the unsaved letter B in memory.
    QVERIFY(PracticeNotifier::instance()->session());
    QCOMPARE(PracticeNotifier::instance()->state().question()->selectedLetter, QStringLiteral("B"));

    m_server->goOnline();
    mouseClick("closeButton");
    QTRY_VERIFY(isOpen("leaveDialog"));
    mouseClick("leaveButton");
    // Back online, leaving sends the answer before going home; the last sync request must carry B.
    QTRY_COMPARE_WITH_TIMEOUT(appRouter().location(), QStringLiteral("/home"), 10000);
    const QJsonArray sent = m_server->last("sync").answers();
    QVERIFY(std::any_of(sent.begin(), sent.end(), [](const QJsonValue &a) {
        return a.toObject().value("answer").toString() == QStringLiteral("B");
    }));
}

void PracticeScreenTest::savedIndicatorFollowsTheEngine()
{
    openSession("timed");
    QObject *indicator = find("saveIndicator");
    QVERIFY(indicator);
    QTRY_COMPARE(indicator->property("text").toString(), QStringLiteral("All answers saved"));
    m_server->goOffline();
    // Offline, A on question 1 and B on question 2 give two answers waiting to send.
    key(Qt::Key_A);
    key(Qt::Key_N);
    key(Qt::Key_B);
    QTRY_COMPARE(indicator->property("text").toString(), QStringLiteral("2 answers waiting to send"));
    m_server->goOnline();
    // The next sync (a move, or the periodic one) empties the outbox.
    key(Qt::Key_P);
    // The 15 s timeout also covers the periodic sync, in case the move alone does not send.
    QTRY_COMPARE_WITH_TIMEOUT(indicator->property("text").toString(), QStringLiteral("All answers saved"), 15000);
    QCOMPARE(PracticeNotifier::instance()->state().pendingSync(), 0);
}

void PracticeScreenTest::saveStatusTexts_data()
{
    // Each row gives a save state and a pending count, with the kind and text SaveStatus must
    // derive from them.
    QTest::addColumn<SaveState>("saving");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    using K = SaveStatus::Kind;
    QTest::newRow("all sent") << SaveState::Saved << 0 << int(K::Saved) << "All answers saved";
    QTest::newRow("one waiting") << SaveState::Saved << 1 << int(K::Waiting) << "1 answer waiting to send";
    QTest::newRow("many waiting") << SaveState::Saved << 37 << int(K::Waiting) << "37 answers waiting to send";
    // Until the write has completed nothing is called saved, whatever the count says.
    QTest::newRow("writing") << SaveState::Saving << 0 << int(K::Saving) << "Saving\u2026";
    QTest::newRow("writing, some waiting") << SaveState::Saving << 3 << int(K::Saving) << "Saving\u2026";
    // A failed write (a full disk) is never hidden behind a count.
    QTest::newRow("write failed") << SaveState::Unsaved << 0 << int(K::NotSaved) << "Not saved. Retrying\u2026";
    QTest::newRow("write failed, some waiting") << SaveState::Unsaved << 4 << int(K::NotSaved)
                                                << "Not saved. Retrying\u2026";
}

void PracticeScreenTest::saveStatusTexts()
{
    QFETCH(SaveState, saving);
    QFETCH(int, pending);
    QFETCH(int, kind);
    QFETCH(QString, text);
    SaveStatus status;
    QSignalSpy changed(&status, &SaveStatus::changed);
    status.update(saving, pending);
    QCOMPARE(int(status.kind()), kind);
    QCOMPARE(status.text(), text);
    // The expected counts imply a new SaveStatus already reads "All answers saved": only rows with
    // another text emit changed, exactly once.
    QCOMPARE(changed.size(), text == QStringLiteral("All answers saved") ? 0 : 1);
}

void PracticeScreenTest::setupStartsAndOpensPractice()
{
    PracticeNotifier::instance()->reset();
    m_server->mode = "timed";
    // A running counter gives each session a fresh id, S1, S2 and so on.
    m_server->sessionId = QStringLiteral("S%1").arg(++m_sessions);
    QVERIFY(appRouter().go("/home"));
    appRouter().push("/practice/setup");
    QTRY_VERIFY(settled());
    QTRY_VERIFY(find("startButton") && find("startButton")->property("enabled").toBool());
    // Choosing the practice source disables Start; going back to the government source enables it
    // again.
    click("source_practice");
    QTRY_VERIFY(!find("startButton")->property("enabled").toBool());
    click("source_government");
    QTRY_VERIFY(find("startButton")->property("enabled").toBool());
    click("startButton");
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/practice"));
    const QJsonObject sent = m_server->last("start").json();
    // The start request carries year 2021 and no practice_set_id for a government paper.
    QCOMPARE(sent.value("year").toInt(), 2021);
    QVERIFY(!sent.contains("practice_set_id"));
}

void PracticeScreenTest::setupOffersResume_data()
{
    // An empty choice means the dialog is dismissed with Escape instead of a button.
    QTest::addColumn<QString>("choice");  // button of the resume dialog, or "" to dismiss
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("resumes");
    QTest::newRow("resume") << "resumeButton" << "/practice" << 1;
    // Only resuming asks the service for the current session; cancel and dismiss stay on setup
    // with no extra request.
    QTest::newRow("cancel") << "resumeCancelButton" << "/practice/setup" << 0;
    QTest::newRow("dismiss") << "" << "/practice/setup" << 0;
}

void PracticeScreenTest::setupOffersResume()
{
    QFETCH(QString, choice);
    QFETCH(QString, location);
    QFETCH(int, resumes);
    PracticeNotifier::instance()->reset();
    m_server->sessionId = QStringLiteral("S%1").arg(++m_sessions);
    // Start always answers active_session, which makes the setup page offer to resume.
    m_start = [](const PracticeRequest &) {
        return CannedReply{200, QJsonObject{{"success", false}, {"error", "active_session"},
                                            {"message", "You have an active session."}}};
    };
    // The current session returns the English pack with the session marked not completed.
    m_current = [this](const PracticeRequest &) {
        QJsonObject body = m_server->startReply(m_server->packFor("English"));
        body.insert("session", QJsonObject{{"session_id", m_server->sessionId}, {"is_completed", false}});
        return CannedReply{200, body};
    };
    // Cleared first so the check at the end sees only notices raised by this test.
    AppNotices::instance().hide();
    QVERIFY(appRouter().go("/home"));
    appRouter().push("/practice/setup");
    QTRY_VERIFY(settled());
    QTRY_VERIFY(find("startButton") && find("startButton")->property("enabled").toBool());
    QTest::qWait(100);  // the home screen's own look for an unfinished session has ended
    // Counted after the home screen's own look has ended, so only calls made by the dialog are
    // counted.
    const int before = m_server->count("current");
    click("startButton");
    QTRY_VERIFY(isOpen("resumeSessionDialog"));
    if (choice.isEmpty())
        key(Qt::Key_Escape);
    else
        click(choice);
    QTRY_COMPARE(appRouter().location(), location);
    QTest::qWait(100);
    // The resume row expects one current request; the other two expect none.
    QCOMPARE(m_server->count("current") - before, resumes);
    QVERIFY(!AppNotices::instance().showing());  // no notice on cancel or dismiss
    m_start = nullptr;
    m_current = nullptr;
}

// Killed a few questions after the service last heard of the candidate's place: resuming from the setup
// page opens the question the candidate was on (kept beside the outbox), not the older one the service
// holds.
void PracticeScreenTest::resumeReturnsToWhereTheCandidateWas()
{
    openSession("timed");
    const QString sessionId = m_server->sessionId;
    // Offline, the three moves are never reported, so the service still holds question 1.
    m_server->goOffline(); // the moves never reach the service
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_N);
    QTRY_COMPARE(screenValue("number").toInt(), 4);
    // Awaits the position kept beside the outbox; -1 when none is kept.
    auto kept = [&] {
        const std::optional<SavedPosition> saved = await(PracticeOutbox::instance()->positionFor(sessionId));
        return saved ? saved->position.questionIndex : -1;
    };
    // Index 3 is question 4, since the index counts from 0.
    QTRY_COMPARE(kept(), 3);
    // The app is killed: the session goes without a word to the service, which still holds question 1.
    PracticeNotifier::instance()->reset();
    m_server->goOnline();
    m_start = [](const PracticeRequest &) {
        return CannedReply{200, QJsonObject{{"success", false}, {"error", "active_session"},
                                            {"message", "You have an active session."}}};
    };
    m_current = [this](const PracticeRequest &) {
        QJsonObject body = m_server->startReply(m_server->packFor("English"));
        body.insert("session", QJsonObject{{"session_id", m_server->sessionId}, {"is_completed", false}});
        return CannedReply{200, body};
    };
    QVERIFY(appRouter().go("/home"));
    appRouter().push("/practice/setup");
    QTRY_VERIFY(settled());
    QTRY_VERIFY(find("startButton") && find("startButton")->property("enabled").toBool());
    QTest::qWait(100); // the home screen's own look for an unfinished session has ended
    mouseClick("startButton");
    QTRY_VERIFY(isOpen("resumeSessionDialog"));
    mouseClick("resumeButton");
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/practice"));
    QTRY_VERIFY(settled());
    // The kept position, question 4, is restored, not the service's question 1.
    QTRY_COMPARE(screenValue("number").toInt(), 4);
    QCOMPARE(PracticeNotifier::instance()->sessionId(), sessionId);
    m_start = nullptr;
    m_current = nullptr;
}

void PracticeScreenTest::leavingSetupWhileStartRuns()
{
    PracticeNotifier::instance()->reset();
    m_server->sessionId = QStringLiteral("S%1").arg(++m_sessions);
    // The start fails with a message; holding it keeps the reply back until released.
    m_start = [](const PracticeRequest &) {
        return CannedReply{200, QJsonObject{{"success", false}, {"message", "Closed for maintenance."}}};
    };
    const int starts = m_server->count("start");
    m_server->hold("start");
    AppNotices::instance().hide();
    QVERIFY(appRouter().go("/home"));
    appRouter().push("/practice/setup");
    QTRY_VERIFY(settled());
    QTRY_VERIFY(find("startButton") && find("startButton")->property("enabled").toBool());
    click("startButton");
    // Only one start request may be held, even after two presses.
    click("startButton");  // a second press while the start runs does nothing
    QTRY_COMPARE(m_server->heldCount(), 1);
    // The page is left while the start is still held.
    appRouter().pop();
    QTRY_COMPARE(appRouter().location(), QStringLiteral("/home"));
    m_server->hold("start", false);
    // The failed reply arrives after the page has gone: the app must stay home and raise no
    // notice.
    m_server->release();
    QTest::qWait(300);
    QCOMPARE(appRouter().location(), QStringLiteral("/home"));
    QVERIFY(!AppNotices::instance().showing());
    // Exactly one start reached the server despite the two presses.
    QCOMPARE(m_server->count("start"), starts + 1);
    m_start = nullptr;
}

// A failed catalog says so in plain words and "Try again" (a real click) loads it; so does opening the
// page again after another failure.
void PracticeScreenTest::failedCatalogIsTriedAgain()
{
    // The guard restores the working catalog and the default provider even when a check fails.
    auto restore = qScopeGuard([this] {
        m_catalogFails = false;
        PracticeSetupBackend::setDefaultCatalog(nullptr);
    });
    // A local provider becomes the default for this page, with the server told to fail catalog
    // requests.
    CatalogProvider catalog;
    PracticeSetupBackend::setDefaultCatalog(&catalog);
    m_catalogFails = true;
    openSetupFromHome();
    QTRY_VERIFY(item("catalogFailure") && item("catalogFailure")->isVisible());
    QObject *setup = findBackendOnCurrentScreen(m_window, "tuvek::PracticeSetupBackend");
    QVERIFY(setup);
    const QString text = setup->property("failureText").toString();
    // The failure text is plain words, with no exception name in it.
    QVERIFY2(text.contains("could not be loaded") && !text.contains("Exception"), qPrintable(text));
    QVERIFY(item("catalogFailureDetail")->property("text").toString().contains("Service busy"));
    // Counted before Try again, which must make exactly one more catalog request.
    const int asked = m_server->count(kCatalogPath);

    m_catalogFails = false;
    mouseClick("emptyStateAction");
    QTRY_VERIFY(item("startButton") && item("startButton")->isVisible());
    QVERIFY(!item("catalogFailure")->isVisible());
    QCOMPARE(m_server->count(kCatalogPath), asked + 1);

    // Another failure, and a later visit: the page loads it again.
    CatalogProvider later;
    PracticeSetupBackend::setDefaultCatalog(&later);
    m_catalogFails = true;
    openSetupFromHome();
    QTRY_VERIFY(item("catalogFailure") && item("catalogFailure")->isVisible());
    m_catalogFails = false;
    // Leaving and opening the page again, now with the catalog working, must load it without
    // pressing Try again.
    appRouter().pop();
    QTRY_VERIFY(settled());
    appRouter().push("/practice/setup");
    QTRY_VERIFY(settled());
    QTRY_VERIFY(item("startButton") && item("startButton")->isVisible());
}

void PracticeScreenTest::highlightedListEntryReads_data()
{
    QTest::addColumn<bool>("highContrast");
    QTest::newRow("normal look") << false;
    QTest::newRow("high contrast") << true;
}

// The subject list opened with the mouse, the next entry highlighted with the Down key: its text reads
// against its background at 4.5 : 1 or better.
void PracticeScreenTest::highlightedListEntryReads()
{
    QFETCH(bool, highContrast);
    AppTheme::instance().setHighContrast(highContrast);
    // The high-contrast look is switched off again whatever the outcome, so later tests see the
    // normal look.
    auto restore = qScopeGuard([] { AppTheme::instance().setHighContrast(false); });
    openSetupFromHome();
    QTRY_VERIFY(item("startButton") && item("startButton")->isVisible());
    mouseClick("subjectBox");
    auto *popup = item("subjectBox")->property("popup").value<QObject *>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    // Down highlights the entry at index 1, which the check below reads.
    key(Qt::Key_Down);
    auto *list = popup->property("contentItem").value<QQuickItem *>();
    QVERIFY(list);
    QQuickItem *entry = nullptr;
    // Retried because the list may not have created the delegate yet or moved the highlight.
    QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, 1))
                && entry && entry->property("highlighted").toBool());
    const QColor back = entry->property("background").value<QObject *>()->property("color").value<QColor>();
    const QColor fore = entry->property("contentItem").value<QObject *>()->property("color").value<QColor>();
    auto luminance = [](const QColor &c) {
        // The standard sRGB linearization of each channel, used for relative luminance.
        auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double l1 = luminance(back), l2 = luminance(fore);
    // Lighter over darker, each plus 0.05; white on black gives 1.05 / 0.05 = 21, and 4.5 is the
    // floor for ordinary text.
    const double ratio = (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
    QVERIFY2(ratio >= 4.5, qPrintable(QString("%1 on %2: %3 : 1").arg(fore.name(), back.name()).arg(ratio, 0, 'f', 2)));
    // Escape closes the popup so the next test starts with it shut.
    key(Qt::Key_Escape);
    QTRY_VERIFY(!popup->property("opened").toBool());
}

TUVEK_QML_TEST_MAIN(PracticeScreenTest)
