/*
 * Runs the whole app in this process and watches it from inside through the window-shown hook.
 * watch prints a STEP line each time the route or its settling changes, SHOWN on the first frame
 * of the welcome screen, and USABLE on the first frame after that screen has settled. When
 * TUVEK_WEAK_EXAM is set, it then hands over to runExam, which answers and moves on from the
 * keyboard, times each key to its painted frame, submits, and prints RESULTS. After that it waits
 * for a line on standard input before it exits. runAppAndDrive installs the storage, the hook and
 * the probe arguments before runApp starts.
 */
#include "AppRun.h"

#include "ExamDriver.h"

#include "core/MemorySecureStorage.h"
#include "core/SecureStorage.h"
#include "providers/practice/PracticeNotifier.h"
#include "shell/AppEntry.h"
#include "shell/AppRouter.h"
#include "shell/AppStartup.h"
#include "shell/GraphicsSetup.h"
#include "support/ScreenQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace tuvek;
using namespace tuvek::test;

namespace weak {

namespace {

// User plus system CPU time of this process, in ms. For example, 1 s + 200000 µs user and 0 s +
// 300000 µs system gives 1000 + 500 = 1500 ms.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Each line is flushed at once, so the measuring process can time it as it arrives.
void say(const char *format, auto... values)
{
    std::printf(format, values...);
    std::printf("\n");
    std::fflush(stdout);
}

// Points into the notifier's current state, or is null when there is no question. Callers fetch it
// again on every check instead of keeping it.
const Question *question()
{
    const std::optional<Question> &q = PracticeNotifier::instance()->state().question();
    return q ? &*q : nullptr;
}

// Presses `key` and returns the time until the first frame drawn after `changed()` holds, in ms (-1 when
// either never happened within two seconds).
double keyToPaint(QQuickWindow *window, Qt::Key key, const std::function<bool()> &changed)
{
    QElapsedTimer clock;
    bool seen = false;
    double painted = -1;
    // Only a frame swapped after `changed()` first held counts, and only the first such frame sets
    // the time.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (seen && painted < 0)
            painted = double(clock.nsecsElapsed()) / 1e6;
    });
    clock.start();
    QTest::keyClick(window, key);
    waitFor([&] {
        if (!seen && changed()) {
            seen = true;
            window->update(); // a frame follows even when nothing on screen changed
        }
        return painted >= 0;
    }, 2000);
    // The connection is removed before returning because its lambda captures this function's
    // locals by reference.
    QObject::disconnect(connection);
    return painted;
}

void sayStats(const char *tag, QList<double> v)
{
    // Timeouts (-1) are dropped. at(q) rounds to the nearest index in the sorted list: with 10
    // values, q=0.5 gives index int(4.5+0.5)=5 and q=0.99 gives int(8.91+0.5)=8. An empty list
    // prints zeros with a count of 0.
    v.removeAll(-1);
    std::sort(v.begin(), v.end());
    if (v.isEmpty()) {
        say("%s 0 0 0 0", tag);
        return;
    }
    auto at = [&](double q) { return v[std::min<qsizetype>(v.size() - 1, qsizetype(q * double(v.size() - 1) + 0.5))]; };
    say("%s %.2f %.2f %.2f %d", tag, at(0.5), at(0.99), v.last(), int(v.size()));
}

[[noreturn]] void fail(const QString &why)
{
    // Exits the process at once with 1, without going back through the event loop.
    say("FAILED %s", qPrintable(why));
    std::exit(1);
}

// The whole examination from the keyboard: every question answered and left with N, then the last
// subject completed and the examination submitted with S and Y.
void runExam(QQuickWindow *window)
{
    ExamDriver app;
    app.attach(window);
    if (!app.signIn(qEnvironmentVariable("TUVEK_WEAK_PHONE"), QString::fromLatin1(kPassword))
        || !app.startFromSetup(QStringLiteral("timed"), QStringLiteral("Use of English"), 2019))
        fail(app.failure());
    QList<double> keys, nexts;
    int answered = 0;
    for (;;) {
        const QStringList letters = app.exam("optionLetters").toStringList();
        if (!letters.isEmpty()) {
            // The answers cycle through the shown letters: with four letters, the fifth answer is
            // the first letter again.
            const QString letter = letters.at(answered % letters.size());
            ++answered;
            // The letter is turned into its key by its offset from 'A', so "C" presses Qt::Key_C.
            keys << keyToPaint(window, Qt::Key(Qt::Key_A + (letter.at(0).unicode() - 'A')), [&] {
                const Question *q = question();
                return q && q->selectedLetter == letter;
            });
        }
        // The loop stops on the last question before pressing N, so there is one fewer NEXT sample
        // than there are questions.
        if (app.onLastQuestion())
            break;
        // The current subject and number are taken before N is pressed, so a change to either one
        // marks the move.
        const Question *q = question();
        const QString subject = q ? q->subject : QString();
        const int number = q ? q->number : 0;
        nexts << keyToPaint(window, Qt::Key_N, [&] {
            const Question *now = question();
            return now && (now->subject != subject || now->number != number) && !app.exam("loading").toBool();
        });
        // Before the next key is pressed, the screens must also have settled, so every measurement
        // starts from rest. If they do not settle, the run fails.
        if (!waitFor([&] {
                const Question *now = question();
                return now && (now->subject != subject || now->number != number) && !app.exam("loading").toBool()
                    && screensSettled(window);
            }))
            fail(QStringLiteral("N did not move on from %1 %2").arg(subject).arg(number));
    }
    sayStats("KEY", keys);
    sayStats("NEXT", nexts);
    if (!app.finishLastSubject() || !app.submitWithKeys())
        fail(app.failure());
    // The results stand and their celebration runs its course.
    waitFor([&] { return screensSettled(window); });
    // A local loop runs for four seconds so the celebration plays before the CPU time is read.
    QEventLoop loop;
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    loop.exec();
    say("RESULTS %.1f", cpuMs());
    std::string line;
    // Blocks until the measuring process writes a line; it sends one after reading this process's
    // memory.
    std::getline(std::cin, line);
    QCoreApplication::exit(0);
}

void watch(QQuickWindow *window)
{
    // The environment is read once, when the window is shown.
    const bool exam = qEnvironmentVariableIsSet("TUVEK_WEAK_EXAM");
    say("STEP window shown (CPU %.1f ms)", cpuMs());
    auto route = std::make_shared<QString>();
    // "(moving)" is added while the screens have not settled, so a STEP line marks both the route
    // change and its settling.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, route] {
        const QString now = appRouter().location() + (screensSettled(window) ? QString() : QStringLiteral(" (moving)"));
        if (*route != now) {
            *route = now;
            say("STEP frame of %s (CPU %.1f ms)", qPrintable(now), cpuMs());
        }
    });
    auto shown = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, shown] {
        if (!*shown && appRouter().location() == QLatin1String("/welcome")) {
            *shown = true;
            say("SHOWN %.1f", cpuMs());
        }
    });
    // Usable: the welcome screen stands, and a frame shows it standing.
    auto *poll = new QTimer(window);
    // Polls every 5 ms until /welcome stands settled. It then asks for a frame and reports USABLE
    // on the first frame swapped after that.
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, exam] {
        if (appRouter().location() != QLatin1String("/welcome") || !screensSettled(window))
            return;
        poll->stop();
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, exam] {
            // The connection stays in place, so the static flag makes every later frame return at
            // once.
            static bool once = false;
            if (once)
                return;
            once = true;
            say("USABLE %.1f", cpuMs());
            // The exam is deferred to a later turn of the loop, so its nested waits do not run
            // inside the frame handler.
            QTimer::singleShot(0, window, [window, exam] {
                if (exam)
                    runExam(window);
                else
                    QCoreApplication::exit(0);
            });
        });
        window->update();
    });
    poll->start(5);
}

} // namespace

int runAppAndDrive(int argc, char **argv)
{
    // The keychain is the desktop's; the benchmark keeps the sign-in in memory.
    say("STEP program entered (CPU %.1f ms)", cpuMs());
    // The in-memory storage is installed before runApp, so the app's sign-in uses it from its
    // first request.
    SecureStorage::setInstance(new MemorySecureStorage());
    setWindowShownHook(watch);
    // "--child" is the argument that main dispatches to this function.
    setGraphicsProbeArguments({QStringLiteral("--child")});
    return runApp(argc, argv);
}

} // namespace weak
