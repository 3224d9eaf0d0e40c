// Fuzz target: request bodies and queries of the reference service. The first byte picks the address, the
// bytes up to the first NUL are the query, the rest is the body. Requests are answered in process.
#include "FuzzInput.h"

#include "Service.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace tuvek::refservice;

namespace {
// One request target, a method and a path, that the input's first byte can pick.
struct Address {
    const char *method;
    const char *path;
};
// Holds 24 entries. The first byte modulo 24 picks one: byte 25 gives 25 % 24 = 1, the refresh
// request, and byte 0 gives the login request.
const Address kAddresses[] = {
    {"POST", "/app/v1/auth/login"},        {"POST", "/app/v1/auth/refresh"},
    {"POST", "/app/v1/auth/logout"},       {"GET", "/app/v1/auth/me"},
    {"POST", "/app/v1/registration/complete-signup"},
    {"GET", "/app/v1/version"},            {"GET", "/app/v1/catalog/meta"},
    {"POST", "/app/v1/practice/start"},    {"POST", "/app/v1/practice/demo"},
    {"GET", "/app/v1/practice/current"},   {"GET", "/app/v1/practice/pack"},
    {"POST", "/app/v1/practice/sync"},     {"POST", "/app/v1/practice/submit"},
    {"POST", "/app/v1/practice/done"},     {"POST", "/app/v1/practice/force-submit"},
    {"GET", "/app/v1/practice/review"},    {"GET", "/app/v1/results"},
    {"GET", "/app/v1/notifications/inbox"}, {"GET", "/app/v1/documents"},
    {"POST", "/app/v1/marketer/login"},    {"POST", "/app/v1/marketer/register"},
    {"GET", "/app/v1/marketer/status"},    {"GET", "/app/v1/notifications/marketer-inbox"},
    {"POST", "/_control/faults"},
};

// Builds the service once per process and hands the same instance to every input, so state from
// earlier inputs stays in it. Stops the run if the service cannot start.
Service *service()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    // A second QCoreApplication is made only when none exists yet; the pointer is kept just so the
    // object is never destroyed.
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    // Static, so the data directory lives as long as the service that writes into it.
    static QTemporaryDir dir;
    static Service *s = [] {
        ServiceOptions options;
        options.dataDir = dir.path();
        auto *created = new Service(options);
        QString error;
        if (!created->start(&error))
            __builtin_trap();
        return created;
    }();
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // data[0] exists because an empty input returned above.
    const Address &address = kAddresses[data[0] % (sizeof kAddresses / sizeof kAddresses[0])];
    const QByteArray rest = tuvek::fuzz::bytes(data + 1, size - 1);
    // "a=1\0{}" gives the query "a=1" and the body "{}". Without a NUL, the query is empty and all
    // remaining bytes become the body.
    const qsizetype nul = rest.indexOf('\0');
    Request request;
    request.method = QString::fromLatin1(address.method);
    request.path = QString::fromLatin1(address.path);
    request.query = QUrlQuery(QString::fromUtf8(nul < 0 ? QByteArray() : rest.left(nul)));
    request.body = nul < 0 ? rest : rest.mid(nul + 1);
    // Every request carries the same JSON content type and bearer token, so only the query and
    // body vary between inputs.
    request.headers.insert("content-type", "application/json");
    request.headers.insert("authorization", "Bearer fuzz");
    request.peer = QHostAddress::LocalHost;
    const Reply reply = service()->dispatch(request);
    // Any status outside 200 to 599 counts as a failure of the dispatcher, whatever the input.
    if (reply.status < 200 || reply.status > 599)
        __builtin_trap();
    return 0;
}
