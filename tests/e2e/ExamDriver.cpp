/*
 * Drives the app's real QML window through practice sessions against a reference service that runs
 * as a child process. open starts the service, signs up a candidate, installs private stores,
 * points the API client and settings at the service, opens the root window and signs in. Every
 * later step needs open (or attach) to have run first. Each step sends keys or mouse moves, then
 * polls with waitFor, which runs the event loop until the practice holder's current question or
 * the practice screen backend's properties show the expected change. A failed step returns false
 * through fail, which keeps the reason for failure().
 */
#include "ExamDriver.h"

#include "core/ApiClient.h"
#include "core/AppSettings.h"
#include "core/MemorySecureStorage.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/accounts/AuthService.h"
#include "shell/AppRouter.h"
#include "support/Await.h"
#include "support/RootWindow.h"
#include "support/ScreenQuery.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tuvek::test {

namespace {
// The candidate that open signs up and then signs in with.
const QString kPhone = QStringLiteral("08031234567");
const QString kPassword = QStringLiteral("exam-day-1");

// Returns null when the practice holder has no question. The pointer refers into the holder's
// state, so the polling lambdas below fetch it again on every check instead of keeping one across
// event processing.
const Question *currentQuestion()
{
    const std::optional<Question> &q = PracticeNotifier::instance()->state().question();
    return q ? &*q : nullptr;
}
} // namespace

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // done is checked before the deadline, so a condition that already holds returns true at once.
    // Each round processes events for up to 5 ms, then delivers deferred deletions, which
    // processEvents alone does not run, so objects queued with deleteLater are gone before the
    // next check.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

ExamDriver::ExamDriver() = default;

ExamDriver::~ExamDriver()
{
    // The check keeps the destructor from creating the practice holder just to reset it. The reset
    // happens while the engine and window still exist, and the engine is then destroyed
    // explicitly.
    if (PracticeNotifier::createdInstance())
        PracticeNotifier::instance()->reset();
    m_engine.reset();
}

bool ExamDriver::fail(const QString &why)
{
    // Returning false lets every step end with a single `return fail(...)`.
    m_failure = why;
    return false;
}

bool ExamDriver::open(const QStringList &serviceArgs)
{
    if (!m_service.start(serviceArgs))
        return fail(QStringLiteral("the reference service did not start"));
    // An empty result from newCandidate means the service refused the sign-up.
    if (m_service.newCandidate(kPhone, nullptr, kPassword).isEmpty())
        return fail(QStringLiteral("sign-up refused"));

    // The app's stores are private to this run (kept alive for the app-wide holders).
    SecureStorage::setInstance(new MemorySecureStorage());
    // The preferences file lives in the temporary folder, so it disappears together with the
    // driver.
    Preferences::setInstance(new Preferences(m_folder.filePath(QStringLiteral("preferences.json"))));
    ApiClient::Config config;
    config.baseUrl = m_service.base();
    // The API client and the app settings both receive the service's base URL, so every request
    // goes to this run's service.
    ApiClient::configureForTesting(config);
    // The settings are copied, changed and installed again rather than edited in place.
    AppSettings settings = AppSettings::instance();
    settings.apiBase = m_service.base();
    AppSettings::setInstance(settings);

    m_engine = std::make_unique<QQmlApplicationEngine>();
    QString failure;
    // openRootWindow gets 10 s; on failure it fills in failure, which becomes this driver's
    // reason.
    m_window = openRootWindow(*m_engine, failure, 10000);
    if (!m_window)
        return fail(failure);
    return signIn(kPhone, kPassword);
}

bool ExamDriver::signIn(const QString &phone, const QString &password)
{
    AuthNotifier *auth = AuthNotifier::instance();
    if (!waitFor([auth] { return !auth->state().loading(); }))
        return fail(QStringLiteral("the sign-in holder never settled"));

    // Logs in through the account service directly, without the sign-in screen, then hands the
    // user to the holder. An exception from either step becomes the failure text.
    AuthService service;
    try {
        const User user = await(service.login(phone, password));
        await(auth->setUser(user));
    } catch (const std::exception &e) {
        return fail(QStringLiteral("sign-in failed: ") + QString::fromUtf8(e.what()));
    }
    return true;
}

QObject *ExamDriver::backend(const char *className) const
{
    // Returns null when the current screen has no backend of that class.
    return findBackendOnCurrentScreen(m_window, className);
}

QVariant ExamDriver::exam(const char *property) const
{
    QObject *b = backend("tuvek::PracticeScreenBackend");
    // Without a practice backend this gives an invalid QVariant, which callers read as false, 0 or
    // an empty string.
    return b ? b->property(property) : QVariant();
}

bool ExamDriver::settled() const
{
    return screensSettled(m_window);
}

bool ExamDriver::startFromSetup(const QString &mode, const QString &subject, int year)
{
    // Going to /home and then pushing the setup page puts the setup page on top of home.
    if (!appRouter().go(QStringLiteral("/home")) || !waitFor([this] { return settled(); }))
        return fail(QStringLiteral("no home screen"));
    appRouter().push(QStringLiteral("/practice/setup"));
    QObject *setup = nullptr;
    // The lambda assigns setup by reference, so once the wait succeeds setup holds the backend it
    // found.
    if (!waitFor([&] { return settled() && (setup = backend("tuvek::PracticeSetupBackend")); }))
        return fail(QStringLiteral("no setup screen"));
    // The wait covers loading only; a catalog that finished but failed is caught by the
    // catalogFailed check that follows.
    if (!waitFor([setup] { return !setup->property("catalogLoading").toBool(); }) || setup->property("catalogFailed").toBool())
        return fail(QStringLiteral("the catalog did not load"));
    // The results of these invoked methods are not checked; canStart afterwards shows whether the
    // selections took effect.
    QMetaObject::invokeMethod(setup, "selectMode", Q_ARG(QString, mode));
    QMetaObject::invokeMethod(setup, "selectSubject", Q_ARG(QString, subject));
    QMetaObject::invokeMethod(setup, "selectYear", Q_ARG(int, year));
    if (!setup->property("canStart").toBool())
        return fail(QStringLiteral("the setup page cannot start"));
    QObject *button = findOnCurrentScreen(m_window, QStringLiteral("startButton"));
    // Emits the button's clicked signal by name instead of clicking with the mouse.
    if (!button || !QMetaObject::invokeMethod(button, "clicked"))
        return fail(QStringLiteral("no start button"));
    if (!waitFor([this] { return exam("hasQuestion").toBool() && !exam("loading").toBool(); }, 20000))
        return fail(QStringLiteral("the first question never showed"));
    // Every subject's pack is in before the run goes on (they load in the background).
    PracticeNotifier *practice = PracticeNotifier::instance();
    if (!waitFor([practice] {
            const LocalSession *s = practice->session();
            const Question *q = currentQuestion();
            // Ready when the number of loaded packs equals the number of subjects on the current
            // question.
            return s && q && s->packs.size() == q->subjects.size();
        }, 20000))
        return fail(QStringLiteral("the packs never all loaded"));
    // Keys act only once the page stands as the current screen.
    if (!waitFor([this] { return settled() && appRouter().location() == QLatin1String("/practice"); }))
        return fail(QStringLiteral("the practice screen never settled (at %1)").arg(appRouter().location()));
    // Activation lets the key clicks that follow reach the window.
    m_window->requestActivate();
    return true;
}

bool ExamDriver::answer(const QString &letter, Qt::KeyboardModifiers modifiers)
{
    // Only the first character is used, mapped through Qt's consecutive letter keys. For example,
    // "c" becomes "C", 'C' - 'A' = 2, and Key_A + 2 is Key_C.
    QTest::keyClick(m_window, Qt::Key(Qt::Key_A + (letter.at(0).toUpper().unicode() - 'A')), modifiers);
    if (!waitFor([&letter] {
            const Question *q = currentQuestion();
            return q && q->selectedLetter == letter;
        }))
        return fail(QStringLiteral("the answer %1 was not taken").arg(letter));
    return true;
}

bool ExamDriver::next()
{
    const Question *q = currentQuestion();
    if (!q)
        return fail(QStringLiteral("no question"));
    // Subject and number are copied now, because q may not stay valid once N is handled. The move
    // counts once either value changes and loading has ended.
    const QString subject = q->subject;
    const int number = q->number;
    QTest::keyClick(m_window, Qt::Key_N);
    if (!waitFor([&] {
            const Question *now = currentQuestion();
            return now && (now->subject != subject || now->number != number) && !exam("loading").toBool();
        }))
        return fail(QStringLiteral("N did not move on from %1 %2").arg(subject).arg(number));
    return true;
}

bool ExamDriver::onLastQuestion() const
{
    const Question *q = currentQuestion();
    // Example: with four subjects, three completed and number equal to total, 3 + 1 >= 4 holds.
    return q && q->number == q->total && q->completedSubjects.size() + 1 >= q->subjectCount;
}

bool ExamDriver::finishLastSubject()
{
    const Question *q = currentQuestion();
    if (!q || !onLastQuestion())
        return fail(QStringLiteral("not on the last question"));
    // Success means exactly one more subject completed, bringing the count up to subjectCount.
    const qsizetype before = q->completedSubjects.size();
    QTest::keyClick(m_window, Qt::Key_N);
    if (!waitFor([before] {
            const Question *now = currentQuestion();
            return now && now->completedSubjects.size() == before + 1 && now->completedSubjects.size() == now->subjectCount;
        }))
        return fail(QStringLiteral("N on the last question did not complete the last subject"));
    return true;
}

bool ExamDriver::submitWithKeys()
{
    // S opens the submit dialog and Y confirms it; reaching the results route may take up to 20 s.
    QTest::keyClick(m_window, Qt::Key_S);
    if (!waitFor([this] { return exam("submitDialogOpen").toBool(); }))
        return fail(QStringLiteral("S did not open the submit dialog"));
    QTest::keyClick(m_window, Qt::Key_Y);
    if (!waitFor([] { return appRouter().location() == QLatin1String("/practice/results"); }, 20000))
        return fail(QStringLiteral("Y did not lead to the results (at %1)").arg(appRouter().location()));
    return true;
}

bool ExamDriver::submitEarlyWithKeys()
{
    QTest::keyClick(m_window, Qt::Key_S);
    if (!waitFor([this] { return exam("submitDialogOpen").toBool(); }))
        return fail(QStringLiteral("S did not open the submit dialog"));
    QTest::keyClick(m_window, Qt::Key_Y);
    // With subjects left, the first Y opens a second dialog instead of submitting.
    if (!waitFor([this] { return isOpenOnCurrentScreen(m_window, QStringLiteral("submitAnywayDialog")); }))
        return fail(QStringLiteral("Y did not ask \"Submit anyway?\""));
    // The candidate reads the remaining subjects before confirming.
    QTest::qWait(600);
    QTest::keyClick(m_window, Qt::Key_Y);
    if (!waitFor([] { return appRouter().location() == QLatin1String("/practice/results"); }, 20000))
        return fail(QStringLiteral("Y in \"Submit anyway?\" did not lead to the results (at %1)")
                        .arg(appRouter().location()));
    return true;
}

bool ExamDriver::passRevealWith(Qt::Key key)
{
    const Question *q = currentQuestion();
    // N shows a solution only on an unanswered question, so an answered one is refused.
    if (!q || q->selectedLetter)
        return fail(QStringLiteral("no unanswered question"));
    const int number = q->number;
    QTest::keyClick(m_window, Qt::Key_N);
    if (!waitFor([this] { return isOpenOnCurrentScreen(m_window, QStringLiteral("revealSheet")); }))
        return fail(QStringLiteral("N on an unanswered question showed no solution"));
    QTest::keyClick(m_window, key);
    if (!waitFor([&] {
            const Question *now = currentQuestion();
            // Going on means the next number in the same sequence with the solution sheet closed.
            return now && now->number == number + 1 && !isOpenOnCurrentScreen(m_window, QStringLiteral("revealSheet"));
        }))
        return fail(QStringLiteral("the key did not go on from the solution"));
    return true;
}

bool ExamDriver::hover(const QString &name)
{
    auto *item = qobject_cast<QQuickItem *>(findOnCurrentScreen(m_window, name));
    if (!item || !item->isVisible())
        return fail(QStringLiteral("nothing called %1 to hover").arg(name));
    // Moves the mouse to the item's centre in scene coordinates; an item 100×40 gets local point
    // (50, 20) before mapping.
    QTest::mouseMove(m_window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    // A tooltip is taken to be a visible popup item inside the window's overlay; a popup that
    // holds focus is not counted.
    auto tooltipShown = [this] {
        const QList<QQuickItem *> top = m_window->contentItem()->childItems();
        for (QQuickItem *overlay : top)
            if (overlay->inherits("QQuickOverlay"))
                for (QQuickItem *child : overlay->childItems())
                    if (child->isVisible() && child->inherits("QQuickPopupItem") && !child->hasFocus())
                        return true;
        return false;
    };
    if (!waitFor(tooltipShown, 5000))
        return fail(QStringLiteral("no tooltip over %1").arg(name));
    return true;
}

bool ExamDriver::waitAllSent(int timeoutMs)
{
    PracticeNotifier *practice = PracticeNotifier::instance();
    // Both conditions must hold: no answers waiting to be sent and the holder reporting everything
    // saved.
    if (!waitFor([practice] { return practice->state().pendingSync() == 0 && practice->allSaved(); }, timeoutMs))
        return fail(QStringLiteral("%1 answers still waiting").arg(practice->state().pendingSync()));
    return true;
}

bool ExamDriver::faults(const QJsonObject &switches)
{
    const HttpResult r = m_service.control(switches);
    // Any status other than 200 is a failure, and the status is included in the reason.
    if (r.status != 200)
        return fail(QStringLiteral("the control endpoint said %1").arg(r.status));
    return true;
}

QJsonObject ExamDriver::storedSession() const
{
    const QJsonArray sessions = m_service.storedState().value("sessions").toArray();
    // The last stored session is taken as the newest; with none stored, an empty object is
    // returned.
    return sessions.isEmpty() ? QJsonObject() : sessions.last().toObject();
}

} // namespace tuvek::test
