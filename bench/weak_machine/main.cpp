// The weak computer a candidate sits at: one slow core, 1366 x 768, no usable GPU driver. Starts the whole
// program pinned to one core (taskset -c 0) on an Xvfb screen of 1366 x 768 (X without a GPU: OpenGL there
// is Mesa's software rasteriser) against the reference service, and prints, per renderer:
//  - start to the welcome screen shown, and to the welcome screen usable (its entrance finished), with
//    the part beyond the 900 ms the splash screen waits, and the program's CPU time until then;
//  - peak PSS over a whole 180-question, four-subject timed examination answered from the keyboard and
//    submitted, with the results and their celebration (sampled every 20 ms), and the share of the
//    OpenGL driver libraries at the end;
//  - answer key to the option painted as selected, and N to the next question painted (p50/p99);
//  - the program's own line about its renderer choice, and what the first start in a fresh data folder
//    (the automatic probe) cost.
// Runs are interleaved between the renderers; figures are medians. Prints figures only.
//
//   tuvek_bench_weak_machine [--runs N] [--starts N] [--display :N] [--reference PROGRAM]
//
// --reference: the same benchmark built from another revision; its program is run as well (with Qt's
// default renderer, and with QT_QUICK_BACKEND=software) in the same interleaving, for before/after figures.
#include "AppRun.h"
#include "ServiceProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

struct Variant {
    QString name;
    QString program;
    QStringList arguments;
    QHash<QString, QString> environment;
    QString dataDir; // kept across the variant's runs, like a candidate's own computer
};

struct Run {
    bool ok = false;
    QString failure;
    double shownMs = -1, usableMs = -1, usableCpuMs = -1;
    double peakPssMiB = -1, glPssMiB = -1;
    double keyP50 = -1, keyP99 = -1, nextP50 = -1, nextP99 = -1;
    int keys = 0;
    QString graphics; // the program's "[Graphics]" line
};

int argValue(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

QString argText(const QStringList &args, const QString &name)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

// Pss of a whole process, in KiB (0 when it is gone).
long pssKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLong();
    return 0;
}

// Pss of the OpenGL driver and its libraries (Mesa's drivers, LLVM, GLX/EGL), in KiB.
long glPssKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression gl(QStringLiteral("(_dri\\.so|libLLVM|libgallium|libGLX|libGL\\.|libglapi|libEGL|libgbm|libdrm)"));
    long sum = 0;
    bool counting = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (std::isxdigit(static_cast<unsigned char>(line.at(0))) && !std::isupper(static_cast<unsigned char>(line.at(0)))) {
            // a mapping's header, "start-end perms offset dev inode path"; its fields start in upper case
            const QList<QByteArray> parts = line.simplified().split(' ');
            counting = parts.size() >= 6 && gl.match(QString::fromLocal8Bit(parts.at(5))).hasMatch();
            continue;
        }
        if (counting && line.startsWith("Pss:"))
            sum += line.mid(4).trimmed().split(' ').first().toLong();
    }
    return sum;
}

double median(QList<double> v)
{
    v.removeAll(-1);
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2;
}

class Bench
{
public:
    QString display;
    QUrl base;
    tuvek::test::ServiceProcess *service = nullptr;
    int candidates = 0;

    Run run(const Variant &v, bool exam)
    {
        Run r;
        QString phone;
        if (exam) {
            phone = QStringLiteral("0803%1").arg(1000000 + ++candidates);
            if (service->newCandidate(phone, nullptr, QString::fromLatin1(weak::kPassword)).isEmpty()) {
                r.failure = QStringLiteral("sign-up refused");
                return r;
            }
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_QPA_PLATFORM", "TUVEK_API_BASE"})
            env.remove(QString::fromLatin1(name));
        const QString home = v.dataDir + QStringLiteral("/home");
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (exam) {
            env.insert(QStringLiteral("TUVEK_WEAK_EXAM"), QStringLiteral("1"));
            env.insert(QStringLiteral("TUVEK_WEAK_PHONE"), phone);
        }
        for (auto it = v.environment.begin(); it != v.environment.end(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);

        QEventLoop loop;
        QElapsedTimer clock;
        QByteArray out, err;
        long peak = 0;
        QTimer sampler;
        // For a look at where the memory is: TUVEK_BENCH_SMAPS=<folder> keeps the map at the peak and at the
        // results, and the PSS every 20 ms with the last step the program reported.
        const QString keep = exam ? qEnvironmentVariable("TUVEK_BENCH_SMAPS") : QString();
        QByteArray peakMap, trace;
        QByteArray lastStep = "start";
        const auto readMap = [&] {
            QFile from(QStringLiteral("/proc/%1/smaps").arg(p.processId()));
            return from.open(QIODevice::ReadOnly) ? from.readAll() : QByteArray();
        };
        const auto keepFile = [&](const QString &suffix, const QByteArray &bytes) {
            QFile to(QStringLiteral("%1/%2-%3.%4").arg(keep).arg(p.processId()).arg(v.name.left(4), suffix));
            if (to.open(QIODevice::WriteOnly))
                to.write(bytes);
        };
        QObject::connect(&sampler, &QTimer::timeout, &loop, [&] {
            const long now = pssKiB(p.processId());
            if (!keep.isEmpty()) {
                trace += QByteArray::number(clock.elapsed()) + ' ' + QByteArray::number(now) + ' ' + lastStep + '\n';
                if (now > peak)
                    peakMap = readMap();
            }
            peak = std::max(peak, now);
        });
        QObject::connect(&p, &QProcess::readyReadStandardError, &loop, [&] { err += p.readAllStandardError(); });
        QObject::connect(&p, &QProcess::readyReadStandardOutput, &loop, [&] {
            out += p.readAllStandardOutput();
            qsizetype end;
            while ((end = out.indexOf('\n')) >= 0) {
                const QList<QByteArray> f = out.left(end).trimmed().split(' ');
                out.remove(0, end + 1);
                const double ms = double(clock.nsecsElapsed()) / 1e6;
                const QByteArray tag = f.value(0);
                if (tag == "SHOWN") {
                    r.shownMs = ms;
                } else if (tag == "USABLE") {
                    r.usableMs = ms;
                    r.usableCpuMs = f.value(1).toDouble();
                } else if (tag == "KEY" && f.size() >= 5) {
                    r.keyP50 = f.at(1).toDouble();
                    r.keyP99 = f.at(2).toDouble();
                    r.keys = f.at(4).toInt();
                } else if (tag == "NEXT" && f.size() >= 5) {
                    r.nextP50 = f.at(1).toDouble();
                    r.nextP99 = f.at(2).toDouble();
                } else if (tag == "RESULTS") {
                    peak = std::max(peak, pssKiB(p.processId()));
                    r.glPssMiB = double(glPssKiB(p.processId())) / 1024.0;
                    if (!keep.isEmpty()) {
                        keepFile(QStringLiteral("results.smaps"), readMap());
                        keepFile(QStringLiteral("peak.smaps"), peakMap);
                        keepFile(QStringLiteral("pss.trace"), trace);
                    }
                    p.write("quit\n");
                } else if (tag == "STEP") {
                    lastStep = f.mid(1).join('_');
                    if (qEnvironmentVariableIsSet("TUVEK_BENCH_STEPS"))
                        std::fprintf(stderr, "  %8.1f ms  %s\n", ms, f.mid(1).join(' ').constData());
                } else if (tag == "FAILED") {
                    r.failure = QString::fromLocal8Bit(f.mid(1).join(' '));
                }
            }
        });
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                loop.quit();
        });
        QTimer::singleShot(exam ? 20 * 60 * 1000 : 60 * 1000, &loop, [&] {
            r.failure = QStringLiteral("timed out");
            p.kill();
        });
        QStringList args{QStringLiteral("-c"), QStringLiteral("0"), v.program, QStringLiteral("--child"),
                         QStringLiteral("--api-base"), base.toString()};
        args += v.arguments;
        clock.start();
        p.start(QStringLiteral("taskset"), args);
        sampler.start(20);
        loop.exec();
        sampler.stop();
        p.waitForFinished(5000);
        err += p.readAllStandardError();
        for (const QByteArray &line : err.split('\n'))
            if (line.contains("[Graphics]") && r.graphics.isEmpty())
                r.graphics = QString::fromLocal8Bit(line.trimmed());
        if (exam)
            r.peakPssMiB = double(peak) / 1024.0;
        r.ok = r.failure.isEmpty() && r.usableMs >= 0 && (!exam || r.keys > 0);
        if (!r.ok && r.failure.isEmpty())
            r.failure = QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(QString::fromLocal8Bit(err.right(600)));
        return r;
    }
};

// Starts Xvfb on a free display; returns its name (":N").
std::optional<QString> startXvfb(QProcess &xvfb)
{
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!xvfb.waitForStarted(10000))
        return std::nullopt;
    QByteArray out;
    while (!out.contains('\n')) {
        if (!xvfb.waitForReadyRead(20000))
            return std::nullopt;
        out += xvfb.readAllStandardOutput();
    }
    return QStringLiteral(":") + QString::fromLatin1(out.trimmed());
}

void printFigure(const char *what, const QList<double> &values, const char *unit)
{
    const double m = median(values);
    if (m < 0)
        std::printf("  %-52s %10s\n", what, "-");
    else
        std::printf("  %-52s %10.1f %s\n", what, m, unit);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        argv[1] = argv[0];
        return weak::runAppAndDrive(argc - 1, argv + 1);
    }

    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int runs = argValue(args, QStringLiteral("--runs"), 3);
    const int starts = argValue(args, QStringLiteral("--starts"), 7);
    const QString reference = argText(args, QStringLiteral("--reference"));

    QProcess xvfb;
    QString display = argText(args, QStringLiteral("--display"));
    if (display.isEmpty()) {
        const auto started = startXvfb(xvfb);
        if (!started) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        display = *started;
    }
    tuvek::test::ServiceProcess service;
    if (!service.start()) {
        std::fprintf(stderr, "the reference service did not start\n");
        return 1;
    }
    QTemporaryDir data;
    Bench bench;
    bench.display = display;
    bench.base = service.base();
    bench.service = &service;

    const QString self = QCoreApplication::applicationFilePath();
    QList<Variant> variants{
        {QStringLiteral("automatic renderer"), self, {QStringLiteral("--renderer"), QStringLiteral("auto")}, {}, {}},
        {QStringLiteral("hardware renderer (OpenGL)"), self, {QStringLiteral("--renderer"), QStringLiteral("hardware")}, {}, {}},
    };
    if (!reference.isEmpty()) {
        variants.append({QStringLiteral("reference: Qt's default renderer"), reference, {}, {}, {}});
        variants.append({QStringLiteral("reference: QT_QUICK_BACKEND=software"), reference, {},
                         {{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software")}}, {}});
    }
    for (int i = 0; i < variants.size(); ++i)
        variants[i].dataDir = data.filePath(QString::number(i));

    std::printf("Weak machine: the program on one core (taskset -c 0), Xvfb %s 1366x768x24 without a GPU\n",
                qPrintable(display));
    std::fflush(stdout);

    // The first start in a fresh data folder (the automatic renderer probes there), then starts that
    // find what the first one kept, then whole examinations; every round goes through all variants.
    QList<Run> first;
    for (const Variant &v : variants) {
        first.append(bench.run(v, false));
        if (!first.last().ok)
            std::fprintf(stderr, "%s: first start failed: %s\n", qPrintable(v.name), qPrintable(first.last().failure));
    }
    QList<QList<Run>> startRuns(variants.size()), examRuns(variants.size());
    for (int i = 0; i < starts; ++i)
        for (int k = 0; k < variants.size(); ++k) {
            const Run r = bench.run(variants[k], false);
            if (r.ok)
                startRuns[k].append(r);
            else
                std::fprintf(stderr, "%s: start failed: %s\n", qPrintable(variants[k].name), qPrintable(r.failure));
        }
    for (int i = 0; i < runs; ++i)
        for (int k = 0; k < variants.size(); ++k) {
            const Run r = bench.run(variants[k], true);
            if (r.ok)
                examRuns[k].append(r);
            else
                std::fprintf(stderr, "%s: examination failed: %s\n", qPrintable(variants[k].name), qPrintable(r.failure));
        }

    for (int k = 0; k < variants.size(); ++k) {
        QList<double> shown, usable, beyond, cpu, pss, glPss, keyP50, keyP99, nextP50, nextP99;
        for (const Run &r : startRuns[k] + examRuns[k]) {
            shown << r.shownMs;
            usable << r.usableMs;
            beyond << (r.usableMs >= 0 ? r.usableMs - 900 : -1);
            cpu << r.usableCpuMs;
        }
        for (const Run &r : examRuns[k]) {
            pss << r.peakPssMiB;
            glPss << r.glPssMiB;
            keyP50 << r.keyP50;
            keyP99 << r.keyP99;
            nextP50 << r.nextP50;
            nextP99 << r.nextP99;
        }
        std::printf("\n%s (%d starts, %d examinations of %d answers)\n", qPrintable(variants[k].name),
                    int(startRuns[k].size() + examRuns[k].size()), int(examRuns[k].size()),
                    examRuns[k].isEmpty() ? 0 : examRuns[k].first().keys);
        const Run &f = first.at(k);
        std::printf("  %-52s %10.1f ms  (CPU %.1f ms)\n", "first start in a fresh data folder: start -> usable", f.usableMs,
                    f.usableCpuMs);
        if (!f.graphics.isEmpty())
            std::printf("    first start:  %s\n", qPrintable(f.graphics));
        const QList<Run> &later = startRuns[k].isEmpty() ? examRuns[k] : startRuns[k];
        if (!later.isEmpty() && !later.first().graphics.isEmpty())
            std::printf("    later starts: %s\n", qPrintable(later.first().graphics));
        printFigure("start -> welcome screen shown", shown, "ms");
        printFigure("start -> welcome screen usable", usable, "ms");
        printFigure("  beyond the 900 ms the splash waits (goal <= 60)", beyond, "ms");
        printFigure("CPU time until usable", cpu, "ms");
        printFigure("peak PSS over the whole examination (goal <= 60 MB)", pss, "MiB");
        printFigure("  OpenGL driver libraries at the results", glPss, "MiB");
        printFigure("answer key -> option painted, p50", keyP50, "ms");
        printFigure("answer key -> option painted, p99 (goal <= 16)", keyP99, "ms");
        printFigure("N -> next question painted, p50", nextP50, "ms");
        printFigure("N -> next question painted, p99", nextP99, "ms");
    }
    std::printf("\n(MiB = 2^20 bytes; 60 MB = %.1f MiB)\n", 60e6 / 1048576.0);
    service.stop();
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    return 0;
}
