// The practice screen's figures, in the app's real window (offscreen) against the reference service:
//  - key press to the option painted as selected, with 180 answers waiting in the outbox (service offline);
//  - CPU used by a running timed examination while the candidate reads;
//  - peak resident memory after a 180-question, four-subject timed examination answered end to end;
//  - building a question with an HTML table and two pictures once the pictures are cached.
// Prints figures only.
//
//   tuvek_bench_practice_screen [--idle-seconds N] [--presses N]
#include "ExamDriver.h"

#include "providers/practice/LocalSession.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/practice/PracticeOutbox.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <QCoroTask>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace tuvek;
using namespace tuvek::test;

namespace {

struct Stats {
    double p50 = 0, p99 = 0, max = 0;
};

Stats stats(QList<double> v)
{
    Stats s;
    if (v.isEmpty())
        return s;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min<qsizetype>(v.size() - 1, qsizetype(q * (v.size() - 1) + 0.5))]; };
    s.p50 = at(0.5);
    s.p99 = at(0.99);
    s.max = v.last();
    return s;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double peakRssMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

int argValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

[[noreturn]] void die(const ExamDriver &app)
{
    std::fprintf(stderr, "failed: %s\n", qPrintable(app.failure()));
    std::exit(1);
}

const Question *question()
{
    const std::optional<Question> &q = PracticeNotifier::instance()->state().question();
    return q ? &*q : nullptr;
}

int outboxRecords()
{
    const LocalSession *session = PracticeNotifier::instance()->session();
    return session ? QCoro::waitFor(PracticeOutbox::instance()->countForSession(session->sessionId)) : 0;
}

// One key press until the state holds the answer, and until the next frame drawn after that.
struct KeyTiming {
    double toState = -1;
    double toFrame = -1;
};

KeyTiming pressAndPaint(QQuickWindow *window, const QString &letter)
{
    KeyTiming t;
    QElapsedTimer clock;
    bool taken = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (taken && t.toFrame < 0)
            t.toFrame = double(clock.nsecsElapsed()) / 1e6;
    });
    clock.start();
    QTest::keyClick(window, Qt::Key(Qt::Key_A + (letter.at(0).unicode() - 'A')));
    waitFor([&] {
        if (!taken && question() && question()->selectedLetter == letter) {
            taken = true;
            t.toState = double(clock.nsecsElapsed()) / 1e6;
        }
        return t.toFrame >= 0;
    }, 2000);
    QObject::disconnect(connection);
    return t;
}

// Runs the event loop for `ms` without spinning.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void print(const char *what, const Stats &s, const char *unit = "ms")
{
    std::printf("  %-46s p50 %7.2f  p99 %7.2f  max %7.2f %s\n", what, s.p50, s.p99, s.max, unit);
}

// Builds the question renderer for `content` in a window of its own, `runs` times; the time from
// creating the item to its first frame drawn.
Stats buildQuestion(QQmlEngine *engine, const QString &content, int runs)
{
    QQuickWindow window;
    window.resize(560, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    QQmlComponent component(engine);
    component.setData("import QtQuick\nimport Tuvek\nQuestionRenderer { width: 560 }", QUrl());
    QList<double> ms;
    for (int i = 0; i < runs + 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        auto *item = qobject_cast<QQuickItem *>(component.beginCreate(engine->rootContext()));
        if (!item) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return {};
        }
        item->setProperty("content", content);
        component.completeCreate();
        item->setParentItem(window.contentItem());
        window.grabWindow(); // polish, layout and one frame, drawn now
        const double took = double(clock.nsecsElapsed()) / 1e6;
        if (i < 3)
            idleFor(500); // the first builds fetch the pictures into the caches
        else
            ms.append(took);
        delete item;
    }
    return stats(ms);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int idleSeconds = argValue(args, "--idle-seconds", 60);
    const int presses = argValue(args, "--presses", 200);

    ExamDriver app;
    if (!app.open() || !app.startFromSetup("timed", "Use of English", 2019))
        die(app);
    // The service goes quiet: every answer from here on waits in the outbox.
    if (!app.faults({{"drop_fraction", 1}}))
        die(app);

    std::printf("practice screen (offscreen, %s)\n", qPrintable(QGuiApplication::platformName()));
    QList<double> firstState, firstFrame;
    int answered = 0;
    for (;;) {
        const QStringList letters = app.exam("optionLetters").toStringList();
        if (!letters.isEmpty()) {
            const KeyTiming t = pressAndPaint(app.window(), letters.at(answered % letters.size()));
            firstState.append(t.toState);
            firstFrame.append(t.toFrame);
            ++answered;
        }
        if (app.onLastQuestion())
            break;
        if (!app.next())
            die(app);
    }
    std::printf("  answered %d questions from the keyboard; %d records in the outbox\n", answered, outboxRecords());
    print("key -> answer held (while filling the outbox)", stats(firstState));
    print("key -> frame drawn (while filling the outbox)", stats(firstFrame));

    // The same question answered again and again with a full outbox.
    QList<double> toState, toFrame;
    const QStringList letters = app.exam("optionLetters").toStringList();
    for (int i = 0; i < presses && letters.size() > 1; ++i) {
        const KeyTiming t = pressAndPaint(app.window(), letters.at(i % 2));
        toState.append(t.toState);
        toFrame.append(t.toFrame);
        idleFor(20); // a candidate's pace; the colour animation settles
    }
    std::printf("  %d presses with %d records in the outbox:\n", int(toState.size()), outboxRecords());
    print("key -> answer held", stats(toState));
    print("key -> option painted as selected (goal p99 <= 16)", stats(toFrame));

    // Back online: everything is sent. Then the candidate reads: the timer ticks, nothing else happens
    // (a plain event loop, as in the app).
    if (!app.faults({{"drop_fraction", 0}}) || !app.waitAllSent(120000))
        die(app);
    idleFor(1000);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    idleFor(idleSeconds * 1000);
    const double idle = (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0) * 100.0;
    std::printf("  CPU while reading for %d s, timer running: %.3f%% of one core (goal <= 0.5%%)\n", idleSeconds, idle);

    if (!app.finishLastSubject() || !app.submitWithKeys())
        die(app);
    std::printf("  peak resident memory after the whole examination and its results: %.1f MiB (goal <= 80 MB = %.1f MiB)\n",
                peakRssMiB(), 80e6 / 1048576.0);

    // A question with an HTML table and two pictures served by the service.
    const QString base = app.service().base().toString(QUrl::StripTrailingSlash);
    const QString content = QStringLiteral(
        "<p>The table and the graphs below show a heating experiment.</p>"
        "<table border=\"1\" cellpadding=\"4\"><tr><th>Time (min)</th><th>Temperature (&deg;C)</th><th>State</th></tr>"
        "<tr><td>0</td><td>-10</td><td>solid</td></tr><tr><td>2</td><td>0</td><td>melting</td></tr>"
        "<tr><td>6</td><td>40</td><td>liquid</td></tr><tr><td>10</td><td>100</td><td>boiling</td></tr></table>"
        "<p><img src=\"%1/static/heating-curve.png\" width=\"240\"> <img src=\"%1/static/velocity-time.png\" width=\"240\"></p>"
        "<p>At which time does the substance begin to boil?</p>").arg(base);
    print("HTML table and two pictures, built and drawn (goal p99 <= 8)",
          buildQuestion(app.engine(), content, 100));
    return 0;
}
