// Practice data figures: how long the controller's answer call keeps the event loop and how long its
// record then takes to reach the disk, answer-to-durable latency of the outbox, pack decoding, and how
// outbox operations grow with the number of stored records. Prints figures only.
//
//   tuvek_bench_practice [folder]   (the folder for the preferences files; default: a temporary folder)
#include "core/ApiClient.h"
#include "core/MemorySecureStorage.h"
#include "core/Preferences.h"
#include "providers/practice/PracticeNotifier.h"
#include "providers/practice/SessionRecorder.h"
#include "services/practice/PracticeRecords.h"
#include "services/practice/PracticeService.h"
#include "support/TestServer.h"
#include "core/QuestionImages.h"
#include "providers/practice/QuestionImageQueue.h"
#include "models/practice/PracticeResponse.h"
#include "models/practice/PracticeWire.h"
#include "services/practice/PracticeOutbox.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace tuvek;

namespace {

// Runs a coroutine to the end and returns its value, so a timing around it covers everything the
// task awaits, including the work it resumes after suspending.
template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task)); // a nested event loop until done; nothing here throws
}
// Overload for tasks without a value, since `Task<>` has nothing to return.
void run(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// Holds microsecond figures, because every caller feeds `nsecsElapsed() / 1000`; the printers
// divide by 1000 again to show milliseconds.
struct Stats {
    double p50 = 0, p99 = 0, max = 0, mean = 0;
};

// Takes the list by value so the sort leaves the caller's samples untouched; an empty list yields
// all zeros.
Stats stats(QList<double> us)
{
    std::sort(us.begin(), us.end());
    Stats s;
    if (us.isEmpty())
        return s;
    // Nearest rank with rounding: index = floor(q·(n−1) + 0.5), clamped to the last element. For
    // 200 samples, p99 gives 0.99·199 + 0.5 = 197.51 → index 197, and p50 gives 99.5 + 0.5 → index
    // 100. For 15 samples, p50 gives 7.5 → index 7, the middle one.
    auto at = [&](double q) { return us[std::min<qsizetype>(us.size() - 1, qsizetype(q * (us.size() - 1) + 0.5))]; };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = us.last();
    double sum = 0;
    for (double v : us)
        sum += v;
    s.mean = sum / us.size();
    return s;
}

// A fixed base time keeps every answer time deterministic; the callers offset it by whole
// milliseconds or seconds so each timestamp differs.
const QDateTime kBase(QDate(2026, 12, 15), QTime(8, 0));

// Stores `records` records in the outbox's own format in one write: other sessions' records plus this
// one's, the outbox as it looks with unsent answers around.
void fill(Preferences &preferences, int records)
{
    // The outbox map is written as raw JSON text, one member per record, keyed by
    // `PracticeOutbox::recordKey` just as the outbox stores them.
    QString text = QStringLiteral("{");
    for (int i = 0; i < records; ++i) {
        // Records with i divisible by 3 go to seven other sessions (i % 7 cycles through all seven
        // along 0, 3, 6, 9, …). The rest go to the fixed session that `growth` reads back with
        // `forSession`, so it holds about two thirds of the records.
        const QString session = i % 3 == 0 ? QStringLiteral("other-session-%1").arg(i % 7)
                                           : QStringLiteral("6f1c2a9e-0d4b-4c55-9a0e-3b1f2d7c8e90");
        // Question ids start at 100000, so they never collide with the ids the benchmarks enqueue
        // (500–559, 900–904). Each record gets its own key because the id changes with every i.
        const qint64 question = 100000 + i;
        if (i > 0)
            text += QLatin1Char(',');
        // Answers cycle A, B, C, D through `mid(i % 4, 1)`, and answer times are spaced one
        // millisecond apart from `kBase`.
        text += QStringLiteral("\"%1\":{\"session_id\":\"%2\",\"question_id\":%3,\"answer\":\"%4\",\"client_answered_at\":\"%5\"}")
                    .arg(PracticeOutbox::recordKey(session, question), session, QString::number(question),
                         QStringLiteral("ABCD").mid(i % 4, 1), PracticeOutbox::formatAnswerTime(kBase.addMSecs(i)));
    }
    text += QLatin1Char('}');
    // One `setString` writes the whole map at once, replacing anything stored under the outbox
    // key.
    preferences.setString(PracticeOutbox::storageKey, text);
}

// For stores pre-filled with 0, 180 and 1000 records, times 200 enqueues each. Every size gets a
// fresh temporary folder and store, so no size sees another's records.
void answerLatency(const QString &folder)
{
    std::printf("\n== Answer to durable: enqueue until the record is on disk (fsync + rename) ==\n");
    std::printf("%10s %8s %10s %10s %10s %10s\n", "records", "samples", "p50 ms", "p99 ms", "max ms", "mean ms");
    for (int records : {0, 180, 1000}) {
        // The `QTemporaryDir` is removed when it leaves scope at the end of each size's iteration.
        QTemporaryDir dir(folder + QStringLiteral("/bench-XXXXXX"));
        Preferences preferences(dir.filePath(QStringLiteral("preferences.json")));
        PracticeOutbox outbox(&preferences);
        fill(preferences, records);
        QList<double> us;
        QElapsedTimer t;
        const int samples = 200;
        for (int i = 0; i < samples; ++i) {
            // A candidate answering: new questions, and now and then a changed answer.
            const qint64 question = 500 + (i % 60);
            t.start();
            run(outbox.enqueue(PracticeOutbox::formatAnswerTime(kBase.addSecs(3600).addMSecs(i)),
                               QStringLiteral("ABCD").mid(i % 4, 1), question, QStringLiteral("bench-session")));
            // Stored in microseconds.
            us.append(t.nsecsElapsed() / 1000.0);
        }
        const Stats s = stats(us);
        std::printf("%10d %8d %10.3f %10.3f %10.3f %10.3f\n", records, samples, s.p50 / 1000, s.p99 / 1000,
                    s.max / 1000, s.mean / 1000);
    }
}

// Builds a reply shaped like the service's pack reply, with `success` and `pack.questions`,
// holding `questions` near-identical questions.
QByteArray packReply(int questions)
{
    QJsonArray list;
    for (int i = 0; i < questions; ++i) {
        QString text = QStringLiteral(
            "<p>In the passage below, the author argues that the <b>principal</b> cause of the decline in "
            "agricultural output between 1970 and 1985 was the migration of young people to the cities. "
            "Which of the following, if true, most weakens the argument? Question %1.</p>").arg(i);
        // In 180 questions, 18 get a relative markdown picture (0, 10, …, 170) and 12 an absolute
        // `<img>` (0, 15, …, 165); question 0 gets both. Only the markdown ones set
        // `has_images.question`.
        if (i % 10 == 0)
            text += QStringLiteral(" ![diagram](/media/questions/%1/figure.png)").arg(i);
        if (i % 15 == 0)
            text += QStringLiteral(" <img src=\"https://cdn.example.ng/q/%1.png\" alt=\"graph\">").arg(i);
        list.append(QJsonObject{
            {"id", 40000 + i},
            {"question_text", text},
            {"options", QJsonObject{{"A", "Output fell equally in regions without migration."},
                                    {"B", "Fertiliser prices tripled over the period."},
                                    {"C", "Rainfall was above average in most years."},
                                    {"D", "Urban wages rose faster than rural wages."}}},
            {"correct_answer", "A"},
            {"explanation", "If output fell as much where nobody left, migration cannot be the principal "
                            "cause. Options B to D do not bear on the causal claim."},
            {"has_images", QJsonObject{{"question", i % 10 == 0}, {"option_a", false}, {"option_b", false},
                                       {"option_c", false}, {"option_d", false}, {"explanation", false}}},
        });
    }
    const QJsonObject reply{{"success", true},
                            {"pack", QJsonObject{{"subject", "Use of English"}, {"questions", list}}}};
    // Compact output, so the byte count printed below is the unindented size.
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Each of 200 iterations takes three separate timings of the same 180-question pack, at increasing
// scope.
void packDecoding()
{
    std::printf("\n== Decoding a 180-question pack ==\n");
    const QByteArray bytes = packReply(180);
    // Parsed once outside the loop, so the first two timings leave out the JSON reader.
    const QJsonObject reply = QJsonDocument::fromJson(bytes).object();
    const QUrl base(QStringLiteral("https://api.example.ng"));
    QList<double> decodeOnly, withImages, fromBytes;
    QElapsedTimer t;
    int count = 0;
    for (int i = 0; i < 200; ++i) {
        t.start();
        const PracticeResponse r = PracticeResponse::fromJson(reply);
        // `packReply` always puts a `pack` object in the reply; the dereference relies on
        // `fromJson` having filled it.
        const QList<PackQuestion> qs = decodePackQuestions(*r.pack);
        decodeOnly.append(t.nsecsElapsed() / 1000.0);
        // Overwritten on every iteration; only the last value is printed.
        count = int(qs.size());

        t.start();
        // The decoding is done again here, so this figure is decoding plus queueing, not queueing
        // alone.
        const QList<PackQuestion> qs2 = decodePackQuestions(*PracticeResponse::fromJson(reply).pack);
        // A new queue each iteration, so no queued addresses carry over between samples.
        QuestionImageQueue queue;
        queue.queuePack(qs2, base);
        withImages.append(t.nsecsElapsed() / 1000.0);

        t.start();
        // Re-parses the bytes, so this figure includes the JSON reader that the first two leave
        // out.
        const QJsonObject parsed = QJsonDocument::fromJson(bytes).object();
        const QList<PackQuestion> qs3 = decodePackQuestions(*PracticeResponse::fromJson(parsed).pack);
        fromBytes.append(t.nsecsElapsed() / 1000.0);
    }
    std::printf("pack: %d questions, %lld bytes of JSON\n", count, qlonglong(bytes.size()));
    std::printf("%-44s %10s %10s\n", "step", "p50 ms", "p99 ms");
    const Stats a = stats(decodeOnly), b = stats(withImages), c = stats(fromBytes);
    std::printf("%-44s %10.3f %10.3f\n", "reply object -> PracticeResponse -> questions", a.p50 / 1000, a.p99 / 1000);
    std::printf("%-44s %10.3f %10.3f\n", "  ... plus image address queueing", b.p50 / 1000, b.p99 / 1000);
    std::printf("%-44s %10.3f %10.3f\n", "JSON bytes -> questions (incl. JSON reader)", c.p50 / 1000, c.p99 / 1000);
}

// For each store size, runs 15 rounds of four outbox operations plus one raw store write, and
// prints only the medians.
void growth(const QString &folder)
{
    std::printf("\n== Outbox operation cost by stored records (median of 15, ms) ==\n");
    std::printf("%8s %10s %10s %12s %14s %14s %12s\n", "records", "bytes", "enqueue", "forSession", "removeIfSame*",
                "pruneStale*", "raw write");
    for (int records : {0, 100, 180, 500, 1000, 2000, 4000}) {
        QTemporaryDir dir(folder + QStringLiteral("/bench-XXXXXX"));
        Preferences preferences(dir.filePath(QStringLiteral("preferences.json")));
        PracticeOutbox outbox(&preferences);
        fill(preferences, records);
        QList<double> enq, read, ack, prune, raw;
        QElapsedTimer t;
        for (int i = 0; i < 15; ++i) {
            // Each round gets its own answer time, two hours after `kBase`.
            const QString at = PracticeOutbox::formatAnswerTime(kBase.addSecs(7200).addMSecs(i));
            t.start();
            // Questions 900–904 cycle, so rounds 5–14 overwrite records that earlier rounds added
            // to `bench-session`.
            run(outbox.enqueue(at, QStringLiteral("B"), 900 + (i % 5), QStringLiteral("bench-session")));
            enq.append(t.nsecsElapsed() / 1000.0);
            t.start();
            // Reads the session that `fill` gave about two thirds of the records.
            const QList<OutboxRecord> rs = run(outbox.forSession(QStringLiteral("6f1c2a9e-0d4b-4c55-9a0e-3b1f2d7c8e90")));
            read.append(t.nsecsElapsed() / 1000.0);
            t.start();
            // The stored answer is always "B", never "no longer", so the footnote counts this as a
            // call that writes nothing.
            run(outbox.removeIfSame(QStringLiteral("bench-session"), 900 + (i % 5), QStringLiteral("no longer")));
            ack.append(t.nsecsElapsed() / 1000.0);
            t.start();
            // The footnote likewise counts this call as one that finds nothing stale and writes
            // nothing.
            run(outbox.pruneStale(kBase.addSecs(3600)));
            prune.append(t.nsecsElapsed() / 1000.0);
            // The store's own durable write of a value of the same size, for comparison.
            const QString value = preferences.getString(PracticeOutbox::storageKey).value_or(QString());
            t.start();
            // Appending `i` makes each value differ. The separate key leaves the outbox record
            // untouched.
            preferences.setString(QStringLiteral("bench_raw"), value + QString::number(i));
            raw.append(t.nsecsElapsed() / 1000.0);
            Q_UNUSED(rs);
        }
        // The UTF-8 size of the outbox text after the 15 rounds, which is why it can exceed what
        // `fill` wrote.
        const qsizetype bytes = preferences.getString(PracticeOutbox::storageKey).value_or(QString()).toUtf8().size();
        // Drops the comparison copy so it does not linger in the store.
        preferences.remove(QStringLiteral("bench_raw"));
        std::printf("%8d %10lld %10.3f %12.3f %14.3f %14.3f %12.3f\n", records, qlonglong(bytes), stats(enq).p50 / 1000,
                    stats(read).p50 / 1000, stats(ack).p50 / 1000, stats(prune).p50 / 1000, stats(raw).p50 / 1000);
    }
    std::printf("* without a write (nothing matched / nothing stale): the read and decode cost alone.\n"
                "raw write: Preferences::setString of a value of the same size (the durable write itself).\n");
}

// The controller over a loopback practice server with one 180-question subject; 180 records of other
// sessions wait in the outbox. Each answer is timed twice: until the call returns to the event loop,
// and until the saved indicator says the record is on disk.
void answerCall(const QString &folder)
{
    std::printf("\n== Controller answer: call returned to the event loop / record on disk (180 records stored) ==\n");
    QTemporaryDir dir(folder + QStringLiteral("/bench-XXXXXX"));
    Preferences preferences(dir.filePath(QStringLiteral("preferences.json")));
    // The 180 foreign records are written before the outbox is built over the same store.
    fill(preferences, 180);
    PracticeOutbox outbox(&preferences);

    // The loopback server serves the same pack that `packDecoding` measures.
    const QJsonObject pack = QJsonDocument::fromJson(packReply(180)).object().value(QLatin1String("pack")).toObject();
    test::TestServer server;
    // Every request gets 200 and `success: true`. A path ending in `/start` also gets the session
    // id, first-question details and the pack; a path ending in `/pack` gets the pack; any other
    // path gets nothing more.
    server.http().setMissingHandler([&](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        const QString path = request.url().path();
        QJsonObject body{{"success", true}};
        if (path.endsWith(QLatin1String("/start"))) {
            body.insert("session_id", "bench-session");
            body.insert("question", QJsonObject{{"subject", "Use of English"},
                                                {"subject_names", QJsonArray{"Use of English"}},
                                                {"mode", "untimed_solution"},
                                                {"question_number", 1}});
            body.insert("pack", pack);
        } else if (path.endsWith(QLatin1String("/pack"))) {
            body.insert("pack", pack);
        }
        responder.write(QJsonDocument(body), QHttpServerResponder::StatusCode::Ok);
    });
    // An in-memory secure storage stands behind the API client, so the run leaves no stored
    // credentials behind.
    MemorySecureStorage storage;
    ApiClient::Config config;
    config.baseUrl = server.baseUrl();
    config.storage = &storage;
    ApiClient api(config);
    PracticeNotifier::Dependencies deps;
    deps.service = std::make_unique<PracticeService>(&api);
    deps.outbox = &outbox;
    deps.preferences = &preferences;
    // The dependencies are moved in, so the controller holds the `PracticeService`.
    PracticeNotifier controller(std::move(deps));
    // If the start fails, the error is printed and neither series runs.
    if (!QCoro::waitFor(controller.startPractice(QStringLiteral("untimed_solution"), std::nullopt,
                                                 QStringLiteral("government"), QStringLiteral("Use of English"), 2019))) {
        std::printf("could not start: %s\n", qPrintable(controller.error()));
        return;
    }

    // One series of answers: the call until it returns, and until its record is on disk.
    auto series = [&](const char *label) {
        QList<double> call, disk;
        QElapsedTimer t;
        const int samples = 300;
        for (int i = 0; i < samples; ++i) {
            t.start();
            // QCoro tasks start eagerly, so `answer` runs until its first suspension before
            // returning here. That synchronous part is the "call" figure.
            QCoro::Task<> answering = controller.answer(QStringLiteral("ABCD").mid(i % 4, 1));
            call.append(t.nsecsElapsed() / 1000.0);
            // If the state is already `Saved`, the disk figure equals the call figure. Otherwise a
            // nested loop runs until the state leaves `Saving`, so either `Saved` or `Unsaved`
            // ends the wait.
            if (controller.saveState() != SaveState::Saved) {
                QEventLoop loop;
                QObject::connect(&controller, &PracticeNotifier::saveStateChanged, &loop, [&] {
                    if (controller.saveState() != SaveState::Saving)
                        loop.quit();
                });
                loop.exec();
            }
            disk.append(t.nsecsElapsed() / 1000.0);
            // The rest of the answer is awaited after the disk timestamp, so its remaining work
            // counts in neither figure.
            run(std::move(answering));
            // On odd i the controller moves on, so each series does 150 answers to new questions
            // and 150 changed answers.
            if (i % 2 == 1)
                run(controller.next()); // a new question every other answer; the others change an answer
        }
        const Stats c = stats(call), d = stats(disk);
        std::printf("%-52s %10.3f %10.3f %10.3f\n", qPrintable(QStringLiteral("answer call (GUI thread busy)%1").arg(label)),
                    c.p50 / 1000, c.p99 / 1000, c.max / 1000);
        std::printf("%-52s %10.3f %10.3f %10.3f\n",
                    qPrintable(QStringLiteral("answer until on disk (saved indicator)%1").arg(label)), d.p50 / 1000,
                    d.p99 / 1000, d.max / 1000);
    };
    std::printf("%-52s %10s %10s %10s\n", "", "p50 ms", "p99 ms", "max ms");
    series("");
    // The same with the question times recorded (as the app-wide controller has them): each answer and
    // move also folds the time on screen and hands the log to the records' own worker.
    QTemporaryDir records(folder + QStringLiteral("/bench-records-XXXXXX"));
    // The records live in their own temporary folder, and the recorder is attached to the
    // controller before the second series.
    PracticeRecords practiceRecords(records.path());
    SessionRecorder recorder(&controller, &practiceRecords);
    series(", times recorded");
    // Drained before the file size is read, so work handed to the records' worker is counted.
    PracticeRecords::drain();
    std::printf("question times log: %lld bytes for %d questions\n",
                QFileInfo(records.filePath(PracticeRecords::timesFile(QStringLiteral("bench-session")))).size(),
                recorder.times() ? int(recorder.times()->entries.size()) : 0);
    // `forSession` counts only `bench-session` records, so the 180 records `fill` wrote for other
    // sessions are added back.
    std::printf("outbox records at the end: %d; pending for the session: %d\n",
                int(run(outbox.forSession(QStringLiteral("bench-session"))).size()) + 180, controller.pendingSync());
}

} // namespace

// `QCoreApplication` provides the event loop that the nested loops and `waitFor` need. The folder
// defaults to the system temporary path, and the four benchmarks run one after another.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    std::printf("Practice data benchmarks (folder %s)\n", qPrintable(folder));
    answerCall(folder);
    answerLatency(folder);
    packDecoding();
    growth(folder);
    return 0;
}
