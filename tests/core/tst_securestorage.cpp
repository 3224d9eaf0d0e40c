/*
 * Tests the credential store against the system keyring and against an in-memory store. The
 * keyring tests check round trips, values kept in memory after the first read with writes passed
 * through, and clearAuth removing only the candidate keys. Each keyring test uses its own service
 * name built from a fresh UUID, so runs never share entries. The unreachable-store case reruns
 * this same binary as a child process with a flag, a session bus that points nowhere and no
 * display variables, then judges only the single line the child prints.
 */
#include "core/KeychainSecureStorage.h"
#include "core/MemorySecureStorage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QUuid>

#include "support/Await.h"

#include <QCoroTask>

#include <cstdio>

using tuvek::KeychainSecureStorage;
using tuvek::MemorySecureStorage;
using tuvek::SecureStorage;
using tuvek::StorageException;

namespace {

// clearAuth must remove these keys; the keys in kMarketerKeys must survive it.
const QStringList kCandidateKeys{"access_token", "refresh_token", "user_json"};
const QStringList kMarketerKeys{"marketer_access_token", "marketer_refresh_token"};

// Child mode: one read against a store that cannot be reached; prints what the caller would see.
int probeUnreachable()
{
    // Runs only in the child that unreachableStoreIsAnError starts. Both outcomes return 0, so the
    // parent decides by the printed line, either "VALUE present" or "VALUE none", or "ERROR "
    // followed by the exception message.
    KeychainSecureStorage store(QStringLiteral("TUVEK JAMB AI test"));
    try {
        const auto value = tuvek::test::await(store.read(QStringLiteral("access_token")));
        std::printf("VALUE %s\n", value ? "present" : "none");
        return 0;
    } catch (const StorageException &e) {
        std::printf("ERROR %s\n", e.message().toUtf8().constData());
        return 0;
    }
}

} // namespace

class SecureStorageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyringRoundTrip();
    void keyringValuesHeldInMemory();
    void clearAuthOnKeyring();
    void clearAuthOrderAndMissingKeys();
    void unreachableStoreIsAnError();
};

void SecureStorageTest::keyringRoundTrip()
{
    // A service name of its own keeps runs apart.
    KeychainSecureStorage store(QStringLiteral("TUVEK JAMB AI test ") + QUuid::createUuid().toString());
    const QString key = QStringLiteral("access_token");
    // The service name is new, so nothing is stored under it yet and the first read comes back
    // empty.
    QCOMPARE(tuvek::test::await(store.read(key)), std::nullopt);
    tuvek::test::await(store.write(key, QStringLiteral("eyJhbGciOi.first")));
    QCOMPARE(tuvek::test::await(store.read(key)), std::optional<QString>(QStringLiteral("eyJhbGciOi.first")));
    // Non-ASCII text, an emoji and JSON quoting check that the value comes back exactly as
    // written.
    const QString json = QStringLiteral(R"({"id":7,"full_name":"Chiọma Ẹ̀kọ́ 🎓","subjects":["English"]})");
    tuvek::test::await(store.write(key, json));
    QCOMPARE(tuvek::test::await(store.read(key)), std::optional<QString>(json));
    // A second handle on the same service sees the same entry.
    KeychainSecureStorage again(store.service());
    QCOMPARE(tuvek::test::await(again.read(key)), std::optional<QString>(json));
    tuvek::test::await(store.remove(key));
    QCOMPARE(tuvek::test::await(store.read(key)), std::nullopt);
    tuvek::test::await(store.remove(key)); // deleting a missing entry is fine
}

void SecureStorageTest::keyringValuesHeldInMemory()
{
    KeychainSecureStorage store(QStringLiteral("TUVEK JAMB AI test ") + QUuid::createUuid().toString());
    // A second handle on the same service lets the test change the keyring behind the first
    // handle's back.
    KeychainSecureStorage other(store.service()); // another writer of the same entries
    const QString key = QStringLiteral("access_token");
    tuvek::test::await(other.write(key, QStringLiteral("old")));
    QCOMPARE(tuvek::test::await(store.read(key)), std::optional<QString>(QStringLiteral("old")));
    // Once read, the value comes from memory: the credential store is not asked again.
    tuvek::test::await(other.write(key, QStringLiteral("changed elsewhere")));
    QCOMPARE(tuvek::test::await(store.read(key)), std::optional<QString>(QStringLiteral("old")));
    // Changes are written through to the store.
    tuvek::test::await(store.write(key, QStringLiteral("new")));
    // A brand-new handle has nothing in memory, so this read reaches the keyring itself and proves
    // the write went through.
    QCOMPARE(tuvek::test::await(KeychainSecureStorage(store.service()).read(key)),
             std::optional<QString>(QStringLiteral("new")));
    tuvek::test::await(store.remove(key));
    QCOMPARE(tuvek::test::await(store.read(key)), std::nullopt);
    QCOMPARE(tuvek::test::await(KeychainSecureStorage(store.service()).read(key)), std::nullopt);

    // A read that is still on its way when a write begins never replaces the written value.
    KeychainSecureStorage fresh(store.service());
    tuvek::test::await(other.write(key, QStringLiteral("stale")));
    // The read is created before the write but awaited only after it, so its result arrives late.
    // The final read must still give "newest", which means a late read result must not overwrite
    // the written value.
    QCoro::Task<std::optional<QString>> reading = fresh.read(key);
    tuvek::test::await(fresh.write(key, QStringLiteral("newest")));
    tuvek::test::await(std::move(reading));
    QCOMPARE(tuvek::test::await(fresh.read(key)), std::optional<QString>(QStringLiteral("newest")));
    tuvek::test::await(store.remove(key));
}

void SecureStorageTest::clearAuthOnKeyring()
{
    KeychainSecureStorage store(QStringLiteral("TUVEK JAMB AI test ") + QUuid::createUuid().toString());
    for (const QString &k : kCandidateKeys + kMarketerKeys)
        tuvek::test::await(store.write(k, k + QStringLiteral("-value")));
    tuvek::test::await(store.clearAuth());
    for (const QString &k : kCandidateKeys)
        QCOMPARE(tuvek::test::await(store.read(k)), std::nullopt);
    for (const QString &k : kMarketerKeys)
        QCOMPARE(tuvek::test::await(store.read(k)), std::optional<QString>(k + QStringLiteral("-value")));
    tuvek::test::await(store.clearAuth()); // nothing left to delete: completes without error
    // clearAuth leaves these entries, so they are removed by hand to leave nothing from this run
    // in the keyring.
    for (const QString &k : kMarketerKeys)
        tuvek::test::await(store.remove(k));
}

void SecureStorageTest::clearAuthOrderAndMissingKeys()
{
    MemorySecureStorage store;
    store.values = {{"access_token", "a"}, {"user_json", "{}"}, {"marketer_access_token", "m"}};
    tuvek::test::await(store.clearAuth());
    // The log shows the removal order, access_token, refresh_token, user_json. It also shows that
    // a key that was never stored (refresh_token) is still asked for.
    QCOMPARE(store.log, (QStringList{"remove access_token", "remove refresh_token", "remove user_json"}));
    QCOMPARE(store.values, (QHash<QString, QString>{{"marketer_access_token", "m"}}));

    // A non-empty unavailableReason makes the memory store fail, and the thrown message must be
    // exactly that reason.
    store.unavailableReason = QStringLiteral("locked");
    bool threw = false;
    try {
        tuvek::test::await(store.clearAuth());
    } catch (const StorageException &e) {
        threw = e.message() == QLatin1String("locked");
    }
    QVERIFY(threw);
}

void SecureStorageTest::unreachableStoreIsAnError()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A bus socket path that does not exist, with both display variables removed, leaves the child
    // no way to reach a keyring.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/tuvek-bus"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe-unreachable")});
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    // The child must report an error, because printing "VALUE none" would mean an unreachable
    // store looked the same as an empty one.
    QVERIFY2(out.startsWith(QLatin1String("ERROR Could not read \"access_token\":")), qPrintable(out));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The flag is checked before QTest runs, so the child does one probe and never runs the test
    // slots.
    if (argc > 1 && qstrcmp(argv[1], "--probe-unreachable") == 0)
        return probeUnreachable();
    SecureStorageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_securestorage.moc"
