// Start-up benchmark: time from process start to the first frame, and peak resident memory, of the app
// and of a bare Qt Quick window, measured alternately in the same run. Prints figures and ratios;
// asserts nothing. Runs offscreen unless QT_QPA_PLATFORM says otherwise. The app's first frame is its
// brand backdrop; the screens are built right after it, and the time and peak memory until the splash
// page stands are printed as well.
//   tuvek_bench_startup [runs]
#include "FirstFrame.h"

#include "shell/AppEntry.h"
#include "shell/AppStartup.h"
#include "shell/GraphicsSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {
struct Sample {
    double ms = 0;
    double peakMiB = 0;
    double readyMs = 0; // the app only: its screens built
    double readyPeakMiB = 0;
};

// The figure after `key` in `out`, or -1.
double field(const QByteArray &out, const QByteArray &key)
{
    const int at = out.indexOf(key + ' ');
    return at < 0 ? -1 : out.mid(at + key.size() + 1).split('\n').first().trimmed().toDouble();
}

std::optional<Sample> measure(const QString &program, const QStringList &arguments, bool untilReady)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No request may leave the machine: an unused loopback port.
    env.insert(QStringLiteral("TUVEK_API_BASE"), QStringLiteral("http://127.0.0.1:9"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    QByteArray out;
    Sample sample;
    auto readUntil = [&](const QByteArray &key) {
        while (!out.contains(key + ' ') || !out.mid(out.indexOf(key + ' ')).contains('\n')) {
            if (!process.waitForReadyRead(30000))
                return false;
            out += process.readAllStandardOutput();
        }
        return true;
    };
    if (!readUntil("FIRST_FRAME"))
        return std::nullopt;
    sample.ms = clock.nsecsElapsed() / 1e6;
    if (untilReady) {
        if (!readUntil("READY"))
            return std::nullopt;
        sample.readyMs = clock.nsecsElapsed() / 1e6;
        sample.readyPeakMiB = field(out, "READY") / 1024.0;
    }
    process.waitForFinished(10000);
    sample.peakMiB = field(out, "FIRST_FRAME") / 1024.0;
    return sample;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child-app") == 0) {
        tuvek::setWindowShownHook([](QQuickWindow *window) { reportFirstFrame(window, "screensReady"); });
        tuvek::setGraphicsProbeArguments({QStringLiteral("--child-app")});
        argv[1] = argv[0];
        return tuvek::runApp(argc - 1, argv + 1);
    }

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    QTextStream out(stdout);
    QList<double> appMs, appMiB, bareMs, bareMiB, readyMs, readyMiB;
    for (int i = 0; i < runs; ++i) {
        const auto bare = measure(QStringLiteral(BARE_WINDOW_PROGRAM), {}, false);
        const auto full = measure(self, {QStringLiteral("--child-app")}, true);
        if (!bare || !full) {
            out << "start-up benchmark: a program did not report its first frame" << Qt::endl;
            return 1;
        }
        bareMs << bare->ms;
        bareMiB << bare->peakMiB;
        appMs << full->ms;
        appMiB << full->peakMiB;
        readyMs << full->readyMs;
        readyMiB << full->readyPeakMiB;
    }
    const double bMs = median(bareMs), bMiB = median(bareMiB), aMs = median(appMs), aMiB = median(appMiB);
    out << Qt::fixed << qSetRealNumberPrecision(1);
    out << "Start-up to first frame, median of " << runs << " runs (" << qgetenv("QT_QPA_PLATFORM")
        << (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? "" : "offscreen") << ")\n";
    out << "                       first frame ms   peak RSS MiB\n";
    out << "bare Qt Quick window   " << qSetFieldWidth(14) << bMs << qSetFieldWidth(15) << bMiB
        << qSetFieldWidth(0) << "\n";
    out << "TUVEK JAMB AI          " << qSetFieldWidth(14) << aMs << qSetFieldWidth(15) << aMiB
        << qSetFieldWidth(0) << "\n";
    out << "  its screens built    " << qSetFieldWidth(14) << median(readyMs) << qSetFieldWidth(15)
        << median(readyMiB) << qSetFieldWidth(0) << "   (splash page standing; not part of the goal)\n";
    out << qSetRealNumberPrecision(2);
    out << "ratio app / bare       " << qSetFieldWidth(13) << aMs / bMs << qSetFieldWidth(0) << "x"
        << qSetFieldWidth(14) << aMiB / bMiB << qSetFieldWidth(0) << "x   (goal: at most 1.50x on both)\n";
    out.flush();
    return 0;
}
