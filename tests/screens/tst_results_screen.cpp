// The results screen in the app's real window, with the finished session given as a fixture: the
// celebration's threshold and single play, subject rows and the share card, the guest's card and share
// text, sharing to new files and the clipboard, and the way out.
#include "ResultsFixture.h"

#include "features/results/ResultShare.h"
#include "models/practice/PracticeResults.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/results/FinishedSession.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "support/Await.h"
#include "support/ScreenQuery.h"

#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;
using namespace Qt::StringLiterals;

namespace {
// Drives the results screen in the app's real window through one shared ResultsFixture. Each test
// stores a finished-session snapshot with finishedsession::setFixture, opens the results route,
// then reads properties of the screen's backend object and of named QML items. The two helpers
// build SubjectResult and PracticeResults values whose totals are summed from the rows, so counts
// and scores always agree. initTestCase replaces the file revealer with a lambda that records each
// path and returns m_revealWorks, so no real viewer is ever launched. All tests share one window
// and whoever is signed in, so each test sets the user and snapshot it depends on.
SubjectResult subject(const QString &name, double score, int total = 40)
{
    SubjectResult s;
    s.subject = name;
    s.score = score;
    s.total = total;
    // The correct count is truncated toward zero. With 40 questions, 62.5 gives 25 correct and 15
    // incorrect, and 49.9 gives int(19.96) = 19. A total of 0 gives 0 correct and 0 incorrect,
    // which is how a subject that was not attempted is built.
    s.correct = int(total * score / 100);
    s.incorrect = total - s.correct;
    return s;
}
// The totals start from the PracticeResults defaults and add every row, including rows whose total
// is 0.
PracticeResults resultsOf(QList<SubjectResult> subjects, const QString &mode = u"timed"_s)
{
    PracticeResults r;
    r.perSubject = std::move(subjects);
    r.mode = mode;
    for (const SubjectResult &s : r.perSubject) {
        r.totalCorrect += s.correct;
        r.totalIncorrect += s.incorrect;
        r.totalQuestions += s.total;
    }
    return r;
}
} // namespace

class ResultsScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ResultsFixture> f;
    // Holds each path handed to the replacement revealer, in call order; tests clear it before
    // they check it.
    QStringList m_revealed;
    bool m_revealWorks = true; // whether the desktop has a program that shows the picture

    // The snapshot carries no guest key (std::nullopt). Opening the route afterwards makes the
    // screen read this snapshot rather than an earlier one.
    void show(const PracticeResults &results, bool guest = false)
    {
        finishedsession::setFixture(finishedsession::Snapshot{results, guest, std::nullopt});
        QVERIFY(f->open(u"/practice/results"_s));
    }
    // Reads a property of the QML object named resultsBackend, which holds the screen's computed
    // values.
    QVariant backend(const char *property) const { return f->property(u"resultsBackend"_s, property); }
    // Presses the real left mouse button at the item's centre mapped into scene coordinates, so
    // the click passes through whatever covers that point instead of calling the handler directly.
    void clickWithMouse(const QString &name)
    {
        auto *item = qobject_cast<QQuickItem *>(f->find(name));
        QVERIFY2(item, qPrintable(name));
        QTest::mouseClick(f->window(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // The root's notice bar.
    QObject *noticeBar() const { return f->window()->findChild<QObject *>(u"notice"_s); }
    // Signs in a user with a fixed id and only a full name; the card and share text take their
    // name from fullName.
    void signIn(const QString &name)
    {
        User user;
        user.id = 7;
        user.fullName = name;
        await(AuthNotifier::instance()->setUser(user));
    }

private Q_SLOTS:
    void initTestCase()
    {
        f = std::make_unique<ResultsFixture>();
        QVERIFY(f->window());
        // The revealer is swapped once for the whole run: it records the path and reports success
        // or failure from m_revealWorks at the moment it is called.
        resultshare::setFileRevealer([this](const QString &path) {
            m_revealed.append(path);
            return m_revealWorks;
        });
    }
    void cleanupTestCase()
    {
        // The fixture snapshot is cleared before the window goes, so no later state still points
        // at it.
        finishedsession::setFixture(std::nullopt);
        f.reset();
    }

    void celebrationFromHalfTheMaximum_data()
    {
        QTest::addColumn<QList<double>>("scores");
        QTest::addColumn<bool>("plays");
        // Four subjects at 50 sum to exactly 200, and that total plays the celebration. The next
        // row, at 199.9, shows that any total below 200 does not.
        QTest::newRow("200.0 of 400") << QList<double>{50, 50, 50, 50} << true;
        QTest::newRow("199.9 of 400") << QList<double>{50, 50, 50, 49.9} << false;
        QTest::newRow("400 of 400") << QList<double>{100, 100, 100, 100} << true;
        QTest::newRow("0 of 400") << QList<double>{0, 0, 0, 0} << false;
    }
    void celebrationFromHalfTheMaximum()
    {
        QFETCH(QList<double>, scores);
        QFETCH(bool, plays);
        QList<SubjectResult> subjects;
        for (double s : scores)
            subjects.append(subject(u"S%1"_s.arg(subjects.size()), s));
        show(resultsOf(subjects));
        if (plays) {
            // The emitted count is polled, since the celebration starts after the screen appears.
            // The backend's played counter must be exactly 1.
            QTRY_VERIFY(f->property(u"celebration"_s, "emitted").toInt() > 0);
            QCOMPARE(backend("celebrationsPlayed").toInt(), 1);
        } else {
            // A fixed wait stands in for polling, because nothing is expected to happen; 300 ms
            // gives a late start time to show up.
            QTest::qWait(300);
            QCOMPARE(f->property(u"celebration"_s, "emitted").toInt(), 0);
            QCOMPARE(backend("celebrationsPlayed").toInt(), 0);
        }
    }

    void celebrationPlaysOnceAcrossRedraws()
    {
        // The first snapshot sums 80 + 70 = 150 and does not celebrate. The second sums 210 and
        // does, so the played counter counts only real plays.
        show(resultsOf({subject(u"A"_s, 80), subject(u"B"_s, 70)}, u"untimed"_s)); // 150: no
        show(resultsOf({subject(u"A"_s, 80), subject(u"B"_s, 70), subject(u"C"_s, 60)}));
        QTRY_COMPARE(backend("celebrationsPlayed").toInt(), 1);
        // The effect is left to finish before the emitted count is recorded, so the later
        // comparison is against a final value.
        QTRY_VERIFY(!f->property(u"celebration"_s, "playing").toBool());
        const int emitted = f->property(u"celebration"_s, "emitted").toInt();
        QVERIFY(emitted > 0);

        // Resizing to a wide and then a narrow window forces relayout. Calling play directly must
        // not start the effect a second time; the counter and the emitted count stay unchanged.
        f->window()->resize(1280, 800);
        QTest::qWait(100);
        f->window()->resize(480, 800);
        QMetaObject::invokeMethod(f->find(u"celebration"_s), "play");
        QTest::qWait(300);
        QCOMPARE(backend("celebrationsPlayed").toInt(), 1);
        QCOMPARE(f->property(u"celebration"_s, "emitted").toInt(), emitted);
        QVERIFY(!f->property(u"celebration"_s, "playing").toBool());
    }

    void subjectsAndShareCard()
    {
        // Five attempted subjects and one not attempted (whose score does not count either).
        show(resultsOf({subject(u"English"_s, 70), subject(u"Physics"_s, 62.5), subject(u"Art"_s, 90, 0),
                        subject(u"Chemistry"_s, 100), subject(u"Biology"_s, 55), subject(u"Maths"_s, 40)},
                       u"speed_round"_s));
        const QVariantList rows = backend("subjects").toList();
        QCOMPARE(rows.size(), 6);
        // Art, the not-attempted row (total 0), keeps its place at index 2 with the detail "Not
        // attempted" and an empty score text.
        QCOMPARE(rows.at(2).toMap().value("detail").toString(), u"Not attempted"_s);
        QCOMPARE(rows.at(2).toMap().value("scoreText").toString(), QString());
        QCOMPARE(rows.at(1).toMap().value("scoreText").toString(), u"62.5%"_s);
        // Scores always show one decimal, so 100 becomes "100.0%".
        QCOMPARE(rows.at(3).toMap().value("scoreText").toString(), u"100.0%"_s);
        // English at 70 of 40 questions gives 28 correct and 12 wrong. Skipped shows 0, because
        // the helper puts every remaining question into incorrect.
        QCOMPARE(rows.at(0).toMap().value("detail").toString(), u"28/40 • 12 wrong • 0 skipped"_s);

        QObject *artRow = f->find(u"subjectRow_Art"_s);
        QVERIFY(artRow);
        QObject *artScore = artRow->findChild<QObject *>(u"subjectScore"_s);
        QVERIFY(artScore);
        // The score label of a not-attempted row is hidden, not just left empty.
        QVERIFY(!artScore->property("visible").toBool());

        QStringList onCard;
        for (const QVariant &v : backend("cardSubjects").toList())
            onCard.append(v.toMap().value("subject").toString());
        // The card lists the attempted subjects in order and leaves out Art. Maths, the fifth
        // attempted subject, is not on it.
        QCOMPARE(onCard, (QStringList{u"English"_s, u"Physics"_s, u"Chemistry"_s, u"Biology"_s}));
        // The total adds the five attempted scores: 70 + 62.5 + 100 + 55 + 40 = 327.5. Art's 90 is
        // left out.
        QCOMPARE(backend("totalScoreText").toString(), u"327.5"_s);
        QCOMPARE(backend("modeLabel").toString(), u"speed_round"_s);
        QCOMPARE(f->property(u"cardScore"_s, "text").toString(), u"327.5"_s);
        QCOMPARE(f->property(u"cardFooter"_s, "text").toString(), u"tuvekjamb.ng  ·  Practice Smart."_s);
    }

    // A server score such as 200/3 shows with one decimal on the row and on the card; the total as before.
    void scoresShowOneDecimal()
    {
        // With 30 questions, 66.666… gives int(20.000…) = 20 correct, so the row is treated as
        // attempted.
        show(resultsOf({subject(u"English"_s, 66.66666666666667, 30), subject(u"Physics"_s, 62.25)}));
        QObject *row = f->find(u"subjectRow_English"_s);
        QVERIFY(row);
        QCOMPARE(row->findChild<QObject *>(u"subjectScore"_s)->property("text").toString(), u"66.7%"_s);
        // 62.25 shows as 62.3, so a halfway value rounds up.
        QCOMPARE(f->find(u"subjectRow_Physics"_s)->findChild<QObject *>(u"subjectScore"_s)->property("text").toString(),
                 u"62.3%"_s);
        QQuickItem *cardLine = nullptr;
        // itemAt fetches the first line the card's repeater built. Its second child is taken as
        // the score text.
        QMetaObject::invokeMethod(f->find(u"cardSubjects"_s), "itemAt", Q_RETURN_ARG(QQuickItem *, cardLine), Q_ARG(int, 0));
        QVERIFY(cardLine);
        QCOMPARE(cardLine->childItems().value(1)->property("text").toString(), u"66.7%"_s);
        // The total keeps one decimal: 66.666… + 62.25 = 128.916… shows as 128.9.
        QCOMPARE(f->property(u"cardScore"_s, "text").toString(), u"128.9"_s);
    }

    void guestAndCandidateCards_data()
    {
        QTest::addColumn<QString>("fullName"); // empty: nobody signed in
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QString>("cardName");
        QTest::addColumn<QString>("shareStart");
        QTest::addColumn<QString>("leavesTo");
        // A guest's card and share text fall back to "Student" and "I". Signed-in users are named
        // by the first word of their full name, and a one-word name is used whole.
        QTest::newRow("guest") << QString() << true << "Student" << "I scored " << "/welcome";
        QTest::newRow("candidate") << "Ada Chioma Obi" << false << "Ada" << "Ada scored " << "/home";
        QTest::newRow("one-word name") << "Tunde" << false << "Tunde" << "Tunde scored " << "/home";
    }
    void guestAndCandidateCards()
    {
        QFETCH(QString, fullName);
        QFETCH(bool, guest);
        // An empty name means signing out locally, so no user from an earlier row remains.
        if (fullName.isEmpty())
            await(AuthNotifier::instance()->clearLocal());
        else
            signIn(fullName);
        // Four subjects at 50 give the 200.0/400 that the share text must quote.
        show(resultsOf({subject(u"A"_s, 50), subject(u"B"_s, 50), subject(u"C"_s, 50), subject(u"D"_s, 50)}), guest);
        QTEST(f->property(u"cardName"_s, "text").toString(), "cardName");
        QFETCH(QString, shareStart);
        QCOMPARE(backend("shareText").toString(),
                 shareStart + u"200.0/400 on TUVEK JAMB AI!\nPractice Smart. Score Higher.\nDownload: https://tuvekjamb.ng/download"_s);

        // Home leads a guest to /welcome and everyone else to /home.
        f->click(u"homeButton"_s);
        QFETCH(QString, leavesTo);
        QTRY_COMPARE(appRouter().location(), leavesTo);
        // The session is gone: coming back shows "No results." under a header that can still close.
        QVERIFY(f->open(u"/practice/results"_s));
        QVERIFY(f->property(u"noResults"_s, "visible").toBool());
        QVERIFY(f->find(u"closeButton"_s));
        QVERIFY(f->property(u"closeButton"_s, "visible").toBool());
        f->click(u"closeButton"_s);
        QTRY_COMPARE(appRouter().location(), u"/home"_s);
    }

    // The way on to the review, pressed as the candidate presses it; the review can go back to the results.
    void reviewButtonOpensTheReview()
    {
        signIn(u"Ada Obi"_s);
        show(resultsOf({subject(u"A"_s, 60), subject(u"B"_s, 55)}));
        f->click(u"reviewButton"_s);
        QTRY_COMPARE(appRouter().location(), u"/practice/review"_s);
        // Waits until the screen transitions have settled before popping, so pop acts on the
        // review and not on a screen still moving in.
        QTRY_VERIFY(screensSettled(f->window()));
        QVERIFY(appRouter().pop());
        QTRY_COMPARE(appRouter().location(), u"/practice/results"_s);
    }

    // The share button, pressed with the mouse: a new picture each time, the text on the clipboard, and a
    // notice that says so, with the picture's place beneath and a button that shows it. Nothing opens by
    // itself.
    void shareSaysWhatHappened()
    {
        signIn(u"Ada Obi"_s);
        show(resultsOf({subject(u"A"_s, 60), subject(u"B"_s, 55)}));
        // Clipboard, revealer log and notice are reset so that the checks below see only this
        // test's effects.
        QGuiApplication::clipboard()->clear();
        m_revealed.clear();
        AppNotices::instance().hide();
        QStringList files;
        for (int i = 0; i < 2; ++i) {
            // Each click must change lastSharedFile. Comparing against the value before the click
            // proves a new file was written each time.
            const QString before = backend("lastSharedFile").toString();
            clickWithMouse(u"shareButton"_s);
            QTRY_VERIFY(backend("lastSharedFile").toString() != before);
            files.append(backend("lastSharedFile").toString());
        }
        QVERIFY(files.at(0) != files.at(1));
        auto *boundary = qobject_cast<QQuickItem *>(f->find(u"captureBoundary"_s));
        QVERIFY(boundary);
        for (const QString &file : files) {
            QVERIFY(QFileInfo(file).fileName().startsWith(u"tuvek_result_"_s));
            QVERIFY(file.endsWith(u".png"_s));
            const QImage image(file);
            QVERIFY2(!image.isNull(), qPrintable(file));
            // The saved picture is the capture boundary drawn at three times its size.
            QCOMPARE(image.size(), (boundary->size() * 3.0).toSize());
        }
        QVERIFY(QFileInfo::exists(files.at(0))); // earlier files are kept
        // The copied text quotes the signed-in first name and 60 + 55 = 115.0 of 400.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"Ada scored 115.0/400 on TUVEK JAMB AI!\nPractice Smart. Score Higher.\nDownload: https://tuvekjamb.ng/download"_s);

        QObject *bar = noticeBar();
        QVERIFY(bar);
        QTRY_VERIFY(bar->property("visible").toBool());
        // The notice names the most recent file and shows its full native path beneath it.
        QCOMPARE(bar->findChild<QObject *>(u"noticeText"_s)->property("text").toString(),
                 u"Result copied. Picture saved as "_s + QFileInfo(files.at(1)).fileName());
        QCOMPARE(bar->findChild<QObject *>(u"noticeDetail"_s)->property("text").toString(),
                 QDir::toNativeSeparators(files.at(1)));
        // Sharing alone never calls the revealer; only the notice's action does.
        QVERIFY(m_revealed.isEmpty());
        auto *action = qobject_cast<QQuickItem *>(bar->findChild<QObject *>(u"noticeAction"_s));
        QVERIFY(action && action->isVisible());
        QCOMPARE(action->property("text").toString(), u"Show picture"_s);
        QTest::mouseClick(f->window(), Qt::LeftButton, {},
                          action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
        // The action reveals the latest picture and then dismisses the notice.
        QCOMPARE(m_revealed, QStringList{files.at(1)});
        QTRY_VERIFY(!AppNotices::instance().showing());
        // The pictures are removed by hand, since the screen keeps every earlier file.
        for (const QString &file : files)
            QFile::remove(file);
    }

    // "Show picture" where nothing can show it: the notice says so, with the picture's place beneath.
    void pictureThatCannotBeShownIsSaidSo()
    {
        show(resultsOf({subject(u"A"_s, 60), subject(u"B"_s, 55)}));
        AppNotices::instance().hide();
        m_revealed.clear();
        // Makes the replacement revealer report failure for this test only.
        m_revealWorks = false;
        const QString before = backend("lastSharedFile").toString();
        clickWithMouse(u"shareButton"_s);
        QTRY_VERIFY(backend("lastSharedFile").toString() != before);
        const QString file = backend("lastSharedFile").toString();
        QObject *bar = noticeBar();
        QVERIFY(bar);
        auto *action = qobject_cast<QQuickItem *>(bar->findChild<QObject *>(u"noticeAction"_s));
        // Waits for the action to be visible and the bar fully opaque, so the bar has finished
        // appearing before the click.
        QTRY_VERIFY(action && action->isVisible() && bar->property("opacity").toReal() == 1.0);
        QTest::mouseClick(f->window(), Qt::LeftButton, {},
                          action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
        // Restored straight after the click, before any comparison can return early, so later
        // tests get a working revealer.
        m_revealWorks = true;
        QCOMPARE(m_revealed, QStringList{file});
        QCOMPARE(AppNotices::instance().text(), u"Could not open the picture."_s);
        QCOMPARE(AppNotices::instance().detail(), QDir::toNativeSeparators(file));
        // The failure notice keeps the path as its detail but offers no action.
        QCOMPARE(AppNotices::instance().actionLabel(), QString());
        QFile::remove(file);
    }

    // A picture that cannot be written is said so, with the reason beneath.
    void shareFailureIsShown()
    {
        show(resultsOf({subject(u"A"_s, 60), subject(u"B"_s, 55)}));
        AppNotices::instance().hide();
        m_revealed.clear();
        // The folder for temporary files is a file: nothing can be written below it (even by root).
        QTemporaryDir folder;
        const QString notAFolder = folder.filePath(u"file"_s);
        QFile blocker(notAFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", notAFolder.toLocal8Bit());
        clickWithMouse(u"shareButton"_s);
        QTRY_VERIFY(AppNotices::instance().showing());
        // The old TMPDIR is put back as soon as the notice appears, before the comparisons can
        // return early.
        qputenv("TMPDIR", tmp);
        QCOMPARE(AppNotices::instance().text(), u"Could not share the result."_s);
        // Only the start of the detail is fixed; the remainder carries the reason, which depends
        // on the platform.
        QVERIFY2(AppNotices::instance().detail().startsWith(u"Could not save the result picture in "_s),
                 qPrintable(AppNotices::instance().detail()));
        QCOMPARE(AppNotices::instance().actionLabel(), QString());
        // A failed save offers nothing to reveal.
        QVERIFY(m_revealed.isEmpty());
    }

    void imagePathsNeverRepeat()
    {
        // Two paths are asked for with the same number. Once the first path exists as a file, the
        // second must differ and end in tuvek_result_43.png.
        const QString first = resultshare::newImagePath(42);
        QFile taken(first);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        const QString second = resultshare::newImagePath(42);
        QVERIFY(second != first);
        QVERIFY(second.endsWith(u"tuvek_result_43.png"_s));
        QFile::remove(first);
    }
};

TUVEK_QML_TEST_MAIN(ResultsScreenTest)
#include "tst_results_screen.moc"
