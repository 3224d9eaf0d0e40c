// The soak client: one timed examination against the reference service through the practice engine,
// without screens. See SoakRun.h for what it prints; scripts/soak.py drives it.
//   tuvek_soak_client --api-base URL --data DIR [--start] [--pace-ms 150] [--submit-after N] [--seed N]
//                     [--finish-file PATH]
//                     [--connect-timeout-ms 15000] [--receive-timeout-ms 30000]
#include "SoakRun.h"

#include "core/ApiClient.h"
#include "core/MemorySecureStorage.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>

using namespace tuvek;
using namespace Qt::StringLiterals;

namespace {

// Every finished request becomes an "http" line (the engine logs each one with its duration).
void forwardHttpLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The two patterns split the engine's "tuvek.http" messages: a finished request "<method>
    // <path> -> <status> in <ms> ms" and a failed or cancelled one "<method> <path>
    // failed|cancelled after <ms> ms". For example, "GET /a -> 200 in 35 ms" becomes "http GET /a
    // 200 35".
    static const QRegularExpression done(uR"(^(\S+) (\S+) -> (\d+) in (\d+) ms$)"_s);
    static const QRegularExpression failed(uR"(^(\S+) (\S+) (?:failed|cancelled) after (\d+) ms)"_s);
    if (context.category && qstrcmp(context.category, "tuvek.http") == 0) {
        if (const auto m = done.match(message); m.hasMatch()) {
            SoakRun::say(u"http %1 %2 %3 %4"_s.arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4)));
            return;
        }
        // The failure pattern has no end anchor, so text after the milliseconds is allowed. "POST
        // /a cancelled after 12 ms" is printed as "http POST /a failed 12".
        if (const auto m = failed.match(message); m.hasMatch()) {
            SoakRun::say(u"http %1 %2 failed %3"_s.arg(m.captured(1), m.captured(2), m.captured(3)));
            return;
        }
    }
    // Messages that match neither pattern, from any category, go to stderr unless they are debug
    // messages, so unmatched debug output is dropped.
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    // Each value option uses its name as its description and has no parser default; the defaults
    // come from `number` or the empty-value fallbacks below.
    for (const char *name : {"api-base", "data", "phone", "password", "pace-ms", "submit-after", "seed",
                             "connect-timeout-ms", "receive-timeout-ms", "finish-file"})
        p.addOption({QString::fromLatin1(name), QString::fromLatin1(name), u"value"_s});
    p.addOption({u"start"_s, u"Start the examination when none runs."_s});
    p.process(app);
    // Without both required options the process exits with 2, before any object is built.
    if (!p.isSet(u"api-base"_s) || !p.isSet(u"data"_s)) {
        std::fprintf(stderr, "--api-base and --data are required.\n");
        return 2;
    }
    // A value that is given but is not a number reads as 0: "--pace-ms x" gives a pace of 0, not
    // 150.
    const auto number = [&](const QString &name, int fallback) {
        return p.isSet(name) ? p.value(name).toInt() : fallback;
    };

    QDir().mkpath(p.value(u"data"_s));
    Preferences preferences(QDir(p.value(u"data"_s)).filePath(u"preferences.json"_s));
    Preferences::setInstance(&preferences);
    // Tokens live for this run only; every run signs in again.
    MemorySecureStorage storage;
    // The same storage object also goes into the API client's config below, so tokens from any
    // sign-in land in this one store.
    SecureStorage::setInstance(&storage);
    ApiClient::Config config;
    config.baseUrl = QUrl(p.value(u"api-base"_s));
    config.connectTimeout = std::chrono::milliseconds(number(u"connect-timeout-ms"_s, 15000));
    config.receiveTimeout = std::chrono::milliseconds(number(u"receive-timeout-ms"_s, 30000));
    config.storage = &storage;
    // The API client is configured here, before ApiClient::instance() is used to build the
    // notifier.
    ApiClient::configureForTesting(config);
    // The "tuvek.http" debug messages are switched on so that every request reaches forwardHttpLog
    // as an "http" line.
    QLoggingCategory::setFilterRules(u"tuvek.http.debug=true"_s);
    qInstallMessageHandler(forwardHttpLog);

    SoakRun::Options options;
    options.phone = p.value(u"phone"_s).isEmpty() ? u"08030000001"_s : p.value(u"phone"_s);
    options.password = p.value(u"password"_s).isEmpty() ? u"practice123"_s : p.value(u"password"_s);
    options.start = p.isSet(u"start"_s);
    options.pace = std::chrono::milliseconds(number(u"pace-ms"_s, 150));
    options.submitAfter = number(u"submit-after"_s, 0);
    options.finishFile = p.value(u"finish-file"_s);
    // Without --seed, the seed is the process id, so clients started side by side answer
    // differently.
    options.seed = quint32(number(u"seed"_s, int(QCoreApplication::applicationPid())));

    // The exit code stays 1 if the event loop ends before run() has returned.
    int code = 1;
    {
        PracticeNotifier notifier(std::make_unique<PracticeService>(ApiClient::instance()),
                                  PracticeOutbox::instance(), Clock::system());
        SoakRun run(&notifier, options);
        // The zero-delay timer starts the coroutine only once app.exec() runs the loop. The
        // coroutine keeps pointers to `run` and `code`, which live in this block until exec
        // returns.
        QTimer::singleShot(0, &app, [&] {
            [](SoakRun *r, int *out) -> QCoro::Task<> {
                *out = co_await r->run();
                // The loop quits only after `code` holds run()'s result.
                QCoreApplication::quit();
            }(&run, &code);
        });
        app.exec();
    }
    // The outbox is drained after the block closes, so only after the notifier and the run have
    // been destroyed.
    PracticeOutbox::drain();
    return code;
}
