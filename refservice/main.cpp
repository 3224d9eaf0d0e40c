// tuvek_refservice: the local reference service of the TUVEK JAMB AI client.
// The first line on stdout is the base address; everything else goes to stderr.
#include "Bank.h"
#include "Replies.h"
#include "Service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QSslKey>

#include <csignal>
#include <optional>
#include <cstdio>

using namespace tuvek::refservice;

namespace {

// The server's side of TLS from PEM files: the certificate chain (the server's certificate first) and its
// key. None, and the reason in *problem, when a file cannot be read or does not hold what it should.
std::optional<QSslConfiguration> tlsConfiguration(const QString &certPath, const QString &keyPath, QString *problem)
{
    // Both files are needed. main calls this when either TLS flag is set, so a lone --tls-cert or
    // --tls-key ends here and the process exits with code 2.
    if (certPath.isEmpty() || keyPath.isEmpty()) {
        *problem = QStringLiteral("--tls-cert and --tls-key go together.");
        return std::nullopt;
    }
    // fromPath reads every PEM certificate in the file in order, so the chain keeps the file's
    // order, server certificate first. An empty list means the file could not be read or held no
    // certificate.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certPath, QSsl::Pem);
    QFile keyFile(keyPath);
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("Cannot read the certificate %1 or the key %2.").arg(certPath, keyPath);
        return std::nullopt;
    }
    const QByteArray pem = keyFile.readAll();
    // The key type is not given, so RSA is tried first and EC second. No passphrase is passed, so
    // an encrypted key, or one of any other algorithm, leaves both attempts null.
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        *problem = QStringLiteral("%1 holds no RSA or EC private key.").arg(keyPath);
        return std::nullopt;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    // The server asks clients for no certificate of their own.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef SIGPIPE
    // On POSIX systems, writing to a socket whose peer has closed raises SIGPIPE, and by default
    // that ends the process. With the signal ignored, the write returns an error instead.
    std::signal(SIGPIPE, SIG_IGN); // a reader that goes away must not end the service
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tuvek_refservice"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Local reference service for the TUVEK JAMB AI client."));
    p.addHelpOption();
    // Registers one option. A value name makes it take an argument, and options without one are
    // plain switches such as --force-update. The default is what p.value returns when the flag is
    // absent.
    auto opt = [&](const char *name, const char *help, const char *value = nullptr, const char *def = nullptr) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help));
        if (value)
            o.setValueName(QString::fromLatin1(value));
        if (def)
            o.setDefaultValue(QString::fromLatin1(def));
        p.addOption(o);
    };
    opt("port", "Port to listen on (0 picks a free one).", "N", "0");
    opt("data", "Data folder (state.json with its journal state.log, documents/).", "DIR");
    opt("listen", "Address to listen on (default 127.0.0.1).", "ADDR", "127.0.0.1");
    opt("token-lifetime", "Lifetime of candidate access tokens.", "SECONDS", "3600");
    opt("exam-minutes", "Length of a timed examination.", "MINUTES", "120");
    opt("demo-minutes", "Length of a timed demo.", "MINUTES", "10");
    opt("grace-seconds", "How long after its time a timed session is closed.", "SECONDS", "30");
    opt("demo-retention-minutes", "How long an unused guest session or guest key is kept.", "MINUTES", "1440");
    opt("min-version", "Lowest supported client version.", "VERSION", "1.0.0");
    opt("latest-version", "Latest client version.", "VERSION", "1.0.0");
    opt("download-url", "Where the latest client is downloaded.", "URL", "https://tuvekjamb.example/download");
    opt("release-notes", "Release notes of the latest version.", "TEXT");
    opt("force-update", "Demand an update from every client.");
    opt("replace-sessions", "At start, treat every candidate as signed in elsewhere (old tokens are replaced).");
    opt("verbose", "Log every API request (method and path) to stderr; injected faults are always logged.");
    opt("seed", "Seed of the fault generator.", "N", "1");
    opt("latency-ms", "Added latency of every API reply.", "MS", "0");
    opt("drop-fraction", "Fraction of API requests whose connection is dropped.", "F", "0");
    opt("error-fraction", "Fraction of API requests answered with a 5xx status.", "F", "0");
    opt("stall-fraction", "Fraction of API replies held back for --stall-ms.", "F", "0");
    opt("stall-ms", "How long a stalled reply is held back.", "MS", "35000");
    opt("synthetic-pack", "Print a pack of N generated questions as JSON and exit.", "N");
    opt("tls-cert", "Serve HTTPS with this certificate (PEM; the server's first, then any intermediates).", "FILE");
    opt("tls-key", "The private key of --tls-cert (PEM, RSA or EC, not encrypted).", "FILE");
    // process itself answers --help and exits on unknown options or missing option values.
    p.process(app);

    // Reads an option as a double and exits with code 2 unless it parses and lies within [lo, hi].
    // For example, --port 70000 and --port abc are both refused.
    auto number = [&](const char *name, double lo, double hi) {
        bool ok = false;
        const double v = p.value(QString::fromLatin1(name)).toDouble(&ok);
        if (!ok || v < lo || v > hi) {
            std::fprintf(stderr, "--%s must be a number from %g to %g.\n", name, lo, hi);
            std::exit(2);
        }
        return v;
    };
    // Counts, seconds and minutes: 1.5 is refused rather than cut to 1.
    auto whole = [&](const char *name, double lo, double hi) {
        const double v = number(name, lo, hi);
        // isInteger judges the value as a JSON number, so 3 passes and 1.5 exits with code 2.
        if (!isInteger(QJsonValue(v))) {
            std::fprintf(stderr, "--%s must be a whole number from %g to %g.\n", name, lo, hi);
            std::exit(2);
        }
        return v;
    };

    // This mode needs no --data and starts no server. The compact JSON goes to stdout as one line
    // and the process returns 0. It uses the same --seed as the fault generator.
    if (p.isSet("synthetic-pack")) {
        // 4294967295 is the largest quint32, so any accepted seed converts without wrapping.
        const QJsonObject pack = syntheticPack(int(whole("synthetic-pack", 0, 1000000)), quint32(whole("seed", 0, 4294967295.0)));
        const QByteArray out = QJsonDocument(pack).toJson(QJsonDocument::Compact);
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    if (!p.isSet("data")) {
        std::fprintf(stderr, "--data DIR is required.\n");
        return 2;
    }

    ServiceOptions o;
    o.dataDir = p.value("data");
    // The ranges are: tokens up to one year in seconds (31,536,000), exam and demo lengths up to
    // one day (1440 minutes), grace up to one hour, and retention up to one year in minutes.
    o.tokenLifetimeSeconds = int(whole("token-lifetime", 1, 365 * 24 * 3600));
    o.examMinutes = int(whole("exam-minutes", 1, 24 * 60));
    o.demoMinutes = int(whole("demo-minutes", 1, 24 * 60));
    o.graceSeconds = int(whole("grace-seconds", 0, 3600));
    o.demoRetentionMinutes = int(whole("demo-retention-minutes", 1, 365 * 24 * 60));
    // Version strings, the URL and the notes are passed on as given; nothing here checks their
    // form.
    o.minVersion = p.value("min-version");
    o.latestVersion = p.value("latest-version");
    o.downloadUrl = p.value("download-url");
    o.releaseNotes = p.value("release-notes");
    o.forceUpdate = p.isSet("force-update");
    o.replaceSessionsAtStart = p.isSet("replace-sessions");
    o.verbose = p.isSet("verbose");

    Service service(o);
    Faults &f = service.faults();
    f.reseed(quint32(whole("seed", 0, 4294967295.0)));
    // The fault flags obey the same rules as the control endpoint's keys (--latency-ms is latency_ms).
    QJsonObject switches;
    // Every switch key gets an entry even when its flag was not given, because each fault flag has
    // a default. Text that parses as a number goes in as a JSON number, and anything else as the
    // raw string, so apply can refuse it with its own message. For example, --drop-fraction 0.2
    // inserts 0.2, while --drop-fraction lots inserts "lots".
    for (const QString &key : Faults::switchKeys()) {
        const QString value = p.value(Faults::flagName(key));
        bool isNumber = false;
        const double v = value.toDouble(&isNumber);
        switches.insert(key, isNumber ? QJsonValue(v) : QJsonValue(value));
    }
    QString refused;
    // A refusal prints the reason apply gave and exits with code 2, the same code as the other
    // usage errors. Start and listen failures below use 1.
    if (!f.apply(switches, &refused, Faults::Names::Flags)) {
        std::fprintf(stderr, "%s\n", qPrintable(refused));
        return 2;
    }

    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "[RefService] %s\n", qPrintable(error));
        return 1;
    }
    // A QHostAddress built from text is null unless the text is a literal IPv4 or IPv6 address, so
    // host names such as localhost are refused.
    const QHostAddress address(p.value("listen"));
    if (address.isNull()) {
        std::fprintf(stderr, "--listen needs an IP address.\n");
        return 2;
    }
    // Either flag alone turns TLS on, so tlsConfiguration reports the missing partner instead of
    // the service quietly serving plain HTTP.
    const bool tls = p.isSet("tls-cert") || p.isSet("tls-key");
    if (tls) {
        QString problem;
        const std::optional<QSslConfiguration> config = tlsConfiguration(p.value("tls-cert"), p.value("tls-key"), &problem);
        if (!config) {
            std::fprintf(stderr, "[RefService] %s\n", qPrintable(problem));
            return 2;
        }
        service.setTls(*config);
    }
    // listen returns the port actually bound, which with --port 0 is one the system chose; 0 means
    // it failed.
    const quint16 port = service.listen(address, quint16(whole("port", 0, 65535)));
    if (port == 0) {
        std::fprintf(stderr, "[RefService] Cannot listen on %s.\n", qPrintable(p.value("listen")));
        return 1;
    }
    QString host = address.toString();
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::Any)
        host = QStringLiteral("127.0.0.1");
    else if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    // The base address is the only line written to stdout. The flush is needed because a piped
    // stdout is fully buffered, and a parent reading it would otherwise wait.
    std::printf("%s://%s:%u\n", tls ? "https" : "http", qPrintable(host), unsigned(port));
    std::fflush(stdout);
    std::fprintf(stderr, "[RefService] Serving %s on port %u.\n", qPrintable(o.dataDir), unsigned(port));
    return app.exec();
}
