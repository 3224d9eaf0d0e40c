// The welcome screen's guest practice: starting a demo, the offer to resume an unfinished one, and the
// notices of refused starts and resumes.
#include "HomeFixture.h"

#include "features/welcome/GuestInfoBackend.h"
#include "features/welcome/WelcomeBackend.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "shell/QmlModule.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;

// Drives WelcomeBackend against a ScriptedPractice double that records each call in `calls` and
// answers from its `state()`. A bare page sits inside a real window so that backends which ask
// through a dialog have somewhere to open it. init gives every test a fresh page and a fresh
// scripted practice, cleared notices and the /welcome route, so the rows do not carry state into
// one another.
class WelcomeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedPractice> m_practice;
    // A page in a window, for the backends that ask with a dialog over their page.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    // Recreated in init and destroyed in cleanup; any backend built with this page as its parent
    // is destroyed along with it.
    std::unique_ptr<QQuickItem> m_page;

    // Only a child with this name whose "opened" property is true counts. A dialog that was closed
    // but is still a child of the page gives null, the same as no dialog at all.
    QObject *dialog(const QString &name) const
    {
        for (QObject *o : m_page->findChildren<QObject *>(name)) {
            if (o->property("opened").toBool())
                return o;
        }
        return nullptr;
    }

    // An empty string stands for "no notice showing", so the rows can expect "" when nothing
    // should appear.
    QString notice() const { return AppNotices::instance().showing() ? AppNotices::instance().text() : QString(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once for the engine that every test's page is built from.
        ensureQmlModule(m_engine);
    }
    void init()
    {
        QQmlComponent page(&m_engine);
        // A 400×600 Item from inline QML, so the page needs no file. QVERIFY below fails the test
        // if the cast or the creation gives null.
        page.setData("import QtQuick\nItem { width: 400; height: 600 }", QUrl());
        m_page.reset(qobject_cast<QQuickItem *>(page.create()));
        QVERIFY(m_page);
        // Parenting into the window's content item puts the page in a window, which the backends'
        // dialogs need.
        m_page->setParentItem(m_window.contentItem());
        m_practice = std::make_unique<ScriptedPractice>();
        // Hides any notice left by the previous row and goes back to /welcome, so location and
        // notice comparisons start from known values.
        AppNotices::instance().hide();
        appRouter().go(QStringLiteral("/welcome"));
    }
    void cleanup()
    {
        m_practice.reset();
        m_page.reset();
    }

    // mode is passed to startDemo, and started is the scripted demo result. An invalid error
    // QVariant means the practice gives no text, so the refusal falls back to "Could not start
    // demo.".
    void demoStart_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QVariant>("error");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("notice");
        QTest::newRow("timed starts") << "timed" << true << QVariant() << "/practice" << "";
        QTest::newRow("untimed without solutions starts") << "untimed_solution" << true << QVariant() << "/practice" << "";
        QTest::newRow("refused with a text") << "untimed" << false << QVariant("Demo practice is closed today.")
                                             << "/welcome" << "Demo practice is closed today.";
        QTest::newRow("refused without a text") << "timed" << false << QVariant() << "/welcome" << "Could not start demo.";
    }

    void demoStart()
    {
        QFETCH(QString, mode);
        QFETCH(bool, started);
        QFETCH(QVariant, error);
        QFETCH(QString, location);
        QFETCH(QString, notice);
        m_practice->state().demoResult = started;
        if (error.isValid())
            m_practice->state().error = error.toString();
        // Holding keeps the scripted reply back until release(), so busy() can be checked while
        // the start is still in flight.
        m_practice->state().holding = true;
        WelcomeBackend welcome(m_page.get());
        welcome.startDemo(mode);
        QVERIFY(welcome.busy());
        welcome.startDemo(mode); // ignored while the first runs
        m_practice->release();
        QVERIFY(waitUntil([&] { return !welcome.busy(); }));
        // Exactly one "demo <mode>" entry proves the second startDemo reached nothing.
        QCOMPARE(m_practice->state().calls, QStringList{"demo " + mode});
        QCOMPARE(appRouter().location(), location);
        QCOMPARE(this->notice(), notice);
        // None of these rows ends with the resume offer open.
        QVERIFY(!dialog("resumeSessionDialog"));
    }

    void closingTheSheetStartsNothing()
    {
        // No parent and an empty mode, which stands for the sheet being closed. The backend
        // neither becomes busy nor calls the practice.
        WelcomeBackend welcome;
        welcome.startDemo(QString());
        QVERIFY(!welcome.busy());
        QVERIFY(m_practice->state().calls.isEmpty());
    }

    void guestResume_data()
    {
        QTest::addColumn<QString>("answer");  // the dialog's button, or "" to dismiss it
        QTest::addColumn<bool>("resumed");
        // An invalid QVariant means the resume is refused with no text, and "Could not resume." is
        // expected. The calls column holds "resume guest" only when the resume button was pressed.
        QTest::addColumn<QVariant>("resumeError");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("notice");
        QTest::newRow("accepted and resumed") << "resumeButton" << true << QVariant()
                                              << QStringList{"demo timed", "resume guest"} << "/practice" << "";
        QTest::newRow("declined") << "resumeCancelButton" << false << QVariant() << QStringList{"demo timed"}
                                  << "/welcome" << "";
        QTest::newRow("dismissed") << "" << false << QVariant() << QStringList{"demo timed"} << "/welcome" << "";
        QTest::newRow("no stored guest key") << "resumeButton" << false << QVariant("No saved demo session to resume.")
                                             << QStringList{"demo timed", "resume guest"} << "/welcome"
                                             << "No saved demo session to resume.";
        QTest::newRow("resume refused without a text") << "resumeButton" << false << QVariant()
                                                        << QStringList{"demo timed", "resume guest"} << "/welcome"
                                                        << "Could not resume.";
    }

    void guestResume()
    {
        QFETCH(QString, answer);
        QFETCH(bool, resumed);
        QFETCH(QVariant, resumeError);
        QFETCH(QStringList, calls);
        QFETCH(QString, location);
        QFETCH(QString, notice);
        m_practice->state().demoResult = false;
        // The refusal code "active_session" makes the backend offer resumeSessionDialog instead of
        // showing the refusal as a notice.
        m_practice->state().errorCode = QStringLiteral("active_session");
        m_practice->state().error = QStringLiteral("You already have an active session.");
        WelcomeBackend welcome(m_page.get());
        welcome.startDemo("timed");
        QVERIFY(waitUntil([&] { return dialog("resumeSessionDialog") != nullptr; }));
        QVERIFY(welcome.busy());  // a second demo press meanwhile does nothing
        welcome.startDemo("timed");
        QCOMPARE(this->notice(), QString()); // the refusal itself shows nothing

        m_practice->state().resumeResult = resumed;
        // This is set before answering because the resume call comes only after the answer.
        // Without a row error it is reset to nullopt, otherwise the demo's refusal text would
        // still be set.
        m_practice->state().error = resumeError.isValid() ? std::optional<QString>(resumeError.toString()) : std::nullopt;
        QObject *offer = dialog("resumeSessionDialog");
        // An empty answer closes the dialog through its close method. Otherwise the named button's
        // clicked signal is invoked directly, with no mouse event.
        if (answer.isEmpty())
            QMetaObject::invokeMethod(offer, "close");
        else
            QMetaObject::invokeMethod(m_page->findChild<QObject *>(answer), "clicked");
        QVERIFY(waitUntil([&] { return !welcome.busy(); }));
        // Lets queued events run after busy clears and before the location and notice are read.
        QTest::qWait(20);
        QCOMPARE(m_practice->state().calls, calls);
        QCOMPARE(appRouter().location(), location);
        QCOMPARE(this->notice(), notice);
    }

    void leavingWhileTheOfferIsOpen()
    {
        // No error text is set, yet the offer still opens, because the errorCode alone decides it.
        m_practice->state().demoResult = false;
        m_practice->state().errorCode = QStringLiteral("active_session");
        auto *welcome = new WelcomeBackend(m_page.get());  // owned by the page
        welcome->startDemo("timed");
        QVERIFY(waitUntil([&] { return dialog("resumeSessionDialog") != nullptr; }));
        m_page.reset();  // the page goes with its dialog and backend
        QTest::qWait(50);
        QCOMPARE(m_practice->state().calls, QStringList{"demo timed"});
        QCOMPARE(appRouter().location(), QStringLiteral("/welcome"));
        QVERIFY(!AppNotices::instance().showing());
    }

    // A demo that starts after its page went away is dropped, never left adopted and unseen.
    void leavingDuringADemoStartDropsTheDemo()
    {
        m_practice->state().demoResult = true;
        m_practice->state().holding = true;
        auto welcome = std::make_unique<WelcomeBackend>();
        welcome->startDemo("timed");
        welcome.reset();
        m_practice->release();
        QTest::qWait(100);
        // The "reset" that follows the demo call is how the dropped demo shows.
        QCOMPARE(m_practice->state().calls, (QStringList{"demo timed", "reset"}));
        QCOMPARE(appRouter().location(), QStringLiteral("/welcome"));
        QVERIFY(!AppNotices::instance().showing());
    }

    void guestInformationSubjects()
    {
        // A static list: twelve entries, starting with "Use of English".
        const QStringList subjects = GuestInfoBackend::subjects();
        QCOMPARE(subjects.size(), 12);
        QCOMPARE(subjects.first(), QStringLiteral("Use of English"));
    }
};

TUVEK_QML_TEST_MAIN(WelcomeTest)
#include "tst_welcome.moc"
