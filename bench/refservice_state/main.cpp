// Prints what the reference service's state costs as anonymous demos pile up: for N demo starts
// (default 4,000) answered in process, the time and the bytes each request writes (the journal line(s),
// forced to disk), the size of the state files, what rewriting the whole state once costs (what every
// request used to write), and the state left after the sweep once the demos are unused.
//   tuvek_bench_refservice_state [demo starts] [folder on the disk to measure]
#include "Service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace tuvek::refservice;

namespace {

Reply demoStart(Service &service)
{
    Request r;
    r.method = QStringLiteral("POST");
    r.path = QStringLiteral("/app/v1/practice/demo");
    r.body = R"({"mode":"timed"})";
    r.headers.insert("content-type", "application/json");
    r.peer = QHostAddress::LocalHost;
    return service.dispatch(r);
}

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

double percentile(QList<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size()))));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? QByteArray(argv[1]).toInt() : 4000;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/tuvek-state-XXXXXX")
                               : QDir::currentPath() + QStringLiteral("/tuvek-state-XXXXXX"));
    ServiceOptions options;
    options.dataDir = dir.path();
    Service service(options);
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString snapshot = dir.filePath(QStringLiteral("state.json"));
    const QString journal = dir.filePath(QStringLiteral("state.log"));
    const Store &store = service.store();

    QList<double> ms, bytes;
    qint64 written = 0;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < starts; ++i) {
        const qint64 before = store.journalBytes();
        QElapsedTimer t;
        t.start();
        demoStart(service);
        ms.append(t.nsecsElapsed() / 1e6);
        // A request that folded the journal wrote a whole snapshot; any other one its journal lines.
        const qint64 w = store.journalBytes() >= before ? store.journalBytes() - before : store.snapshotBytes();
        bytes.append(double(w));
        written += w;
    }
    const double total = all.nsecsElapsed() / 1e6;
    std::printf("[Bench] %d demo starts in %.0f ms: per request median %.2f ms, p99 %.2f ms, max %.2f ms\n", starts,
                total, percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0));
    std::printf("[Bench] bytes written per request: median %.0f, p99 %.0f, max %.0f; %.1f MB in all\n",
                percentile(bytes, 0.5), percentile(bytes, 0.99), percentile(bytes, 1.0), written / 1e6);
    std::printf("[Bench] state after %d demo starts: %zd sessions, %zd guest keys; snapshot %.2f MB, journal %.2f MB\n",
                starts, size_t(store.sessions().size()), size_t(store.guestKeys().size()), fileSize(snapshot) / 1e6,
                fileSize(journal) / 1e6);

    // What each request used to cost: the whole state rewritten and forced to disk.
    const qint64 whole = QJsonDocument(store.toJson()).toJson(QJsonDocument::Indented).size();
    QTemporaryDir other(dir.path() + QStringLiteral("-whole-XXXXXX"));
    QList<double> rewrite;
    {
        QFile::copy(snapshot, other.filePath(QStringLiteral("state.json")));
        QFile::copy(journal, other.filePath(QStringLiteral("state.log")));
        Store s;
        s.load(other.filePath(QStringLiteral("state.json")), &error);
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            s.save();
            rewrite.append(t.nsecsElapsed() / 1e6);
        }
    }
    std::printf("[Bench] rewriting the whole state once (what every request wrote before): %.2f MB, median %.2f ms\n",
                whole / 1e6, percentile(rewrite, 0.5));

    // Unused demos go: past the retention time after their last use (the end of a timed demo) the sweep
    // drops them and their keys.
    Request advance;
    advance.method = QStringLiteral("POST");
    advance.path = QStringLiteral("/_control/faults");
    advance.body = QByteArray(R"({"advance_clock_seconds":)") + QByteArray::number((options.demoRetentionMinutes + options.demoMinutes) * 60 + 120) + "}";
    advance.headers.insert("content-type", "application/json");
    advance.headers.insert("host", "127.0.0.1");
    advance.peer = QHostAddress::LocalHost;
    QElapsedTimer sweep;
    sweep.start();
    service.dispatch(advance);
    const double sweepMs = sweep.nsecsElapsed() / 1e6;
    const qint64 after = QJsonDocument(store.toJson()).toJson(QJsonDocument::Indented).size();
    std::printf("[Bench] after the retention time (sweep %.1f ms): %zd sessions, %zd guest keys, state %.3f MB\n", sweepMs,
                size_t(store.sessions().size()), size_t(store.guestKeys().size()), after / 1e6);
    return 0;
}
