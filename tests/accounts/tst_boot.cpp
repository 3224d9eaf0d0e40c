/*
 * Drives the splash screen's start-up decision against a FakeService, chosen stored sign-in values
 * and a FakeClock, then checks the single route the NavigationLog records. Each test builds an
 * AuthNotifier over a storage with startApp, hands it and the clock to a SplashBackend with
 * attach, calls start, and advances simulated time. The decision is expected no earlier than 900
 * ms, plus one 200 ms grace when the restore is still running. A forced update, a deleted splash
 * and an unreadable store (until the candidate chooses) must leave the log empty. The download
 * helper must open only http or https addresses that have a host.
 */
#include "AccountsFixture.h"
#include "NavigationLog.h"
#include "support/FakeClock.h"

#include "features/splash/SplashBackend.h"
#include "features/update/ForceUpdateBackend.h"
#include "providers/accounts/AuthNotifier.h"
#include "services/accounts/AuthService.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;
using namespace std::chrono_literals;

namespace {

// An encrypted store whose reads of the cached candidate wait until released: a restore that is slow.
class SlowStorage : public SecureStorage
{
    Q_OBJECT
public:
    // Backing map for all three operations. A missing key reads as std::nullopt rather than as an
    // empty string.
    QHash<QString, QString> values;
    // Tests that want an ordinary store set this to false before the first read; release() also
    // clears it.
    bool held = true;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Each held read suspends on the released signal, so every read waiting at release time
        // resumes together.
        if (held && key == QLatin1String("user_json"))
            co_await qCoro(this, &SlowStorage::released);
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
    void release()
    {
        // Cleared before the emit, so a read that starts after release never suspends and never
        // waits for a signal that has already fired.
        held = false;
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();
};

// Writes both keys that a restored sign-in needs. The candidate is stored as compact JSON text, as
// read back on the user_json key.
void storeSignIn(QHash<QString, QString> &values)
{
    values.insert("access_token", "acc-1");
    values.insert("user_json", QString::fromUtf8(QJsonDocument(candidateJson()).toJson(QJsonDocument::Compact)));
}

// Latest 1.4.0 against a minimum of 1.3.0. Only `force` varies, which lets a row decide between a
// forced and an ordinary reply.
QJsonObject versionReply(bool force)
{
    return QJsonObject{{"success", true}, {"latest_version", "1.4.0"}, {"min_supported_version", "1.3.0"},
                       {"download_url", "https://example.org/download"}, {"release_notes", QJsonValue::Null},
                       {"force_update", force}};
}

} // namespace

class BootTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<NavigationLog> m_log;
    std::unique_ptr<FakeClock> m_clock;
    // Owned by hand: deleted in startApp before it is replaced and again in cleanup.
    AuthNotifier *m_notifier = nullptr;

    // A fresh sign-in state over `storage`, restored unless the store is slow.
    void startApp(SecureStorage *storage)
    {
        // Removes a notifier left by an earlier startApp in the same test so only one sign-in
        // state is live. Deleting the null pointer on the first call does nothing.
        delete m_notifier;
        m_notifier = new AuthNotifier(AuthService(ApiClient::instance(), storage));
    }
    // The splash screen's boot over that sign-in state, on the simulated clock.
    void attach(SplashBackend &splash)
    {
        // Both setters run before start() in every test, so the first timer start() makes is
        // already on the simulated clock.
        splash.setClock(m_clock.get());
        splash.setAuthNotifier(m_notifier);
    }

private Q_SLOTS:
    void init()
    {
        m_log = std::make_unique<NavigationLog>();
        // A fresh clock for each test, so activeTimerCount starts at zero and earlier timers
        // cannot fire.
        m_clock = std::make_unique<FakeClock>();
    }
    void cleanup()
    {
        // The notifier is deleted before the clock goes, so it is gone by the time the clock is
        // destroyed.
        m_log.reset();
        delete m_notifier;
        m_notifier = nullptr;
        m_clock.reset();
    }

    void decision_data();
    void decision();
    void forcedUpdateEndsTheStart();
    void restoreStillRunningAfterGraceGoesToWelcome();
    void splashGoneStopsSilently();
    void waitCountsFromTheProgramStart_data();
    void waitCountsFromTheProgramStart();
    void unreadableStoreAsksTheCandidate_data();
    void unreadableStoreAsksTheCandidate();
    void downloadOpensOnlyWebAddresses_data();
    void downloadOpensOnlyWebAddresses();
};

void BootTest::decision_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("versionReply");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");

    // Keys copied from storeSignIn into the store. A row's list picks which of the two exist.
    const QStringList signedIn{"access_token", "user_json"};
    QJsonObject noMin = versionReply(true);
    noMin.remove("min_supported_version");
    // Turns a reply object into body text for replyRaw, the same route the non-JSON "<html>" row
    // takes.
    const auto compact = [](const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson()); };
    QTest::newRow("signed in, no server") << false << QString() << signedIn << "go /home";
    QTest::newRow("signed in, version fine") << true << compact(versionReply(false)) << signedIn << "go /home";
    // force_update is true here, but with no minimum version to compare against, the start still
    // goes home.
    QTest::newRow("forced update without min_supported_version goes on")
        << true << compact(noMin) << signedIn << "go /home";
    QTest::newRow("version reply not json") << true << QStringLiteral("<html>") << signedIn << "go /home";
    QTest::newRow("no token") << true << compact(versionReply(false)) << QStringList{"user_json"} << "go /welcome";
    // A token alone is not enough: without the cached candidate the route is welcome.
    QTest::newRow("token, no cached candidate")
        << false << QString() << QStringList{"access_token"} << "go /welcome";
    QTest::newRow("nothing stored, no server") << false << QString() << QStringList{} << "go /welcome";
}

void BootTest::decision()
{
    QFETCH(bool, serverUp);
    QFETCH(QString, versionReply);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);

    FakeService service;
    // A row with no server points the client at an address that cannot be reached, so the version
    // check fails instead of timing out against a live fake.
    auto *storage = installClient(serverUp ? service.baseUrl() : test::unreachableBaseUrl());
    QHash<QString, QString> values;
    storeSignIn(values);
    // Copies only the keys this row lists, taking their values from a complete sign-in.
    for (const QString &key : stored)
        storage->values.insert(key, values.value(key));
    if (serverUp)
        service.replyRaw("/app/v1/version", versionReply.toUtf8(), 200);
    startApp(storage);
    // The restore must be finished before the splash starts, which is why no grace timer is
    // expected at the end.
    QVERIFY(waitUntil([&] { return !m_notifier->loading(); }));

    SplashBackend splash;
    attach(splash);
    splash.start();
    splash.start(); // once only
    // A single timer: the 900 ms wait. The second start() added none.
    QCOMPARE(m_clock->activeTimerCount(), 1);
    // One millisecond short of 900, so nothing may be decided yet.
    m_clock->advance(899ms);
    QCoreApplication::processEvents();
    QVERIFY(m_log->entries.isEmpty()); // the answer to the version question waits for the end of the wait
    if (serverUp) // asked at once, so its round trip overlaps the wait
        QVERIFY(waitUntil([&] { return service.requestsTo("/app/v1/version").size() == 1; }));
    QVERIFY(m_log->entries.isEmpty());

    // Reaching exactly 900 ms ends the wait, and the decision follows on the event loop.
    m_clock->advance(1ms);
    QVERIFY(waitUntil([&] { return !m_log->entries.isEmpty(); }));
    QCOMPARE(m_log->entries, QStringList{expected});
    QCOMPARE(m_clock->activeTimerCount(), 0); // restore had finished: no grace
    QVERIFY(!splash.updateRequired());
    if (serverUp)
        QCOMPARE(service.requestsTo("/app/v1/version").size(), 1);
}

void BootTest::forcedUpdateEndsTheStart()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    storeSignIn(storage->values);
    service.reply("/app/v1/version", versionReply(true));
    startApp(storage);

    SplashBackend splash;
    attach(splash);
    splash.start();
    m_clock->advance(900ms);
    // With force_update true and 1.4.0 above the 1.3.0 minimum, the flag is set once the wait
    // ends.
    QVERIFY(waitUntil([&] { return splash.updateRequired(); }));
    const auto info = splash.updateInfo().value<VersionInfo>();
    QCOMPARE(info.latestVersion, QStringLiteral("1.4.0"));
    // A null release_notes in the reply reads as an empty string.
    QCOMPARE(info.releaseNotes, QString());
    // Nothing follows: no further wait, no navigation.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // Skipping a whole hour would fire any timer left behind. None exist, and the log stays empty.
    m_clock->advance(std::chrono::hours(1));
    QCoreApplication::processEvents();
    QCOMPARE(m_clock->activeTimerCount(), 0);
    QVERIFY(m_log->entries.isEmpty());
}

void BootTest::restoreStillRunningAfterGraceGoesToWelcome()
{
    installClient(test::unreachableBaseUrl());
    SlowStorage slow;
    storeSignIn(slow.values);
    // The slow store is also made the global instance, not only the notifier's storage, for as
    // long as the test runs.
    SecureStorage::setInstance(&slow);
    startApp(&slow);
    // Still loading because the candidate read is held.
    QVERIFY(m_notifier->loading());

    SplashBackend splash;
    attach(splash);
    splash.start();
    m_clock->advance(900ms); // the version check fails; restore still running
    QVERIFY(waitUntil([&] { return m_clock->activeTimerCount() == 1; })); // the one grace
    // 199 ms into the grace: nothing decided yet.
    m_clock->advance(199ms);
    QCoreApplication::processEvents();
    QVERIFY(m_log->entries.isEmpty());
    m_clock->advance(1ms); // the grace ends, restore still running; the token is there
    QVERIFY(waitUntil([&] { return !m_log->entries.isEmpty(); }));
    QCOMPARE(m_log->entries, QStringList{"go /welcome"});
    QCOMPARE(m_clock->activeTimerCount(), 0);
    // Released only after the decision, to show that a restore finishing late does not navigate
    // again.
    slow.release();
    QVERIFY(waitUntil([&] { return !m_notifier->loading(); }));
    QVERIFY(m_notifier->signedIn()); // restore finishes later; the decision stands
    QCOMPARE(m_log->entries.size(), 1);
    installClient(test::unreachableBaseUrl()); // the slow store goes out of scope
}

void BootTest::splashGoneStopsSilently()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    storeSignIn(storage->values);
    startApp(storage);

    auto *splash = new SplashBackend;
    attach(*splash);
    splash->start();
    // Deleted while its 900 ms wait is pending. Advancing past 900 ms then must not navigate.
    delete splash;
    m_clock->advance(900ms);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY(m_log->entries.isEmpty());
    // The question may or may not have left before the deletion, so zero or one request both pass.
    QVERIFY(service.requestsTo("/app/v1/version").size() <= 1); // the question asked at the start, nothing after
}

void BootTest::waitCountsFromTheProgramStart_data()
{
    QTest::addColumn<int>("startedBefore"); // ms between the program's start and the splash's start
    QTest::addColumn<int>("restoreTakes");  // ms the saved sign-in takes to read (-1: longer than any wait)
    QTest::addColumn<int>("decidedAt");     // ms after the splash's start
    QTest::addColumn<QString>("expected");

    // 700 ms already gone plus 200 ms here makes the 900 ms counted from the program's start.
    QTest::newRow("started 700 ms ago, restore done") << 700 << 0 << 200 << "go /home";
    // Already past 900 ms: the decision comes with no advance at all, and the loop below never
    // runs.
    QTest::newRow("started 1500 ms ago: no wait left") << 1500 << 0 << 0 << "go /home";
    QTest::newRow("restore still reading at the end: it has until the splash's own 900 ms")
        << 700 << 490 << 500 << "go /home";
    // -1 never matches a millisecond, so the restore is released only after the decision. 1100 ms
    // is the 900 ms wait plus the 200 ms grace.
    QTest::newRow("restore slower than the splash's own 900 ms: the one grace, then welcome")
        << 700 << -1 << 1100 << "go /welcome";
}

void BootTest::waitCountsFromTheProgramStart()
{
    QFETCH(int, startedBefore);
    QFETCH(int, restoreTakes);
    QFETCH(int, decidedAt);
    QFETCH(QString, expected);

    installClient(test::unreachableBaseUrl());
    SlowStorage slow;
    // A restore time of 0 means the read is never held.
    slow.held = restoreTakes != 0;
    storeSignIn(slow.values);
    startApp(&slow);
    // Waits until the notifier's loading flag matches the row: still loading only when the read is
    // held.
    QVERIFY(waitUntil([&] { return m_notifier->loading() == (restoreTakes != 0); }));
    // Sets the program start `startedBefore` ms before the clock's present. This is process-wide
    // state, which the guard on the next line resets.
    SplashBackend::setProgramStart(m_clock.get(), m_clock->monotonic() - std::chrono::milliseconds(startedBefore));
    // Cleared on every exit, including a failed QVERIFY, so later tests start without a program
    // start.
    const auto forget = qScopeGuard([] { SplashBackend::setProgramStart(nullptr, {}); });

    SplashBackend splash;
    attach(splash);
    splash.start();
    // Walks the simulated time a millisecond at a time up to the moment the decision is due.
    for (int ms = 0; ms < decidedAt; ++ms) {
        // Releases the held read at the row's restore time, before that millisecond's events run.
        if (ms == restoreTakes)
            slow.release();
        // Several passes so the coroutine chain resumed by a release or a timer settles before the
        // log is checked.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // A premature decision fails with the millisecond at which it was seen.
        QVERIFY2(m_log->entries.isEmpty(), qPrintable(QStringLiteral("decided at %1 ms").arg(ms)));
        m_clock->advance(1ms);
    }
    // Covers a restore that ends exactly at the moment of decision, which the loop's last pass
    // does not reach.
    if (decidedAt == restoreTakes)
        slow.release();
    QVERIFY(waitUntil([&] { return !m_log->entries.isEmpty(); }));
    QCOMPARE(m_log->entries, QStringList{expected});
    // Releases a read still held (-1 rows) so the notifier can finish before the store goes away.
    // release() clears held, so a store already released is not held again.
    slow.release();
    QVERIFY(waitUntil([&] { return !m_notifier->loading(); }));
    installClient(test::unreachableBaseUrl()); // the slow store goes out of scope
}

void BootTest::unreadableStoreAsksTheCandidate_data()
{
    // Locked at restore makes the restore itself fail. Otherwise the restore succeeds and only the
    // later read fails.
    QTest::addColumn<bool>("lockedAtRestore"); // else only the decision's read of the token fails
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("unlockFirst");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("locked, try again once open") << true << "retry" << true << QStringList{"go /home"};
    // An empty list means no navigation is expected after the choice.
    QTest::newRow("locked, try again still locked") << true << "retry" << false << QStringList{};
    QTest::newRow("locked, continue") << true << "continue" << false << QStringList{"go /welcome"};
    QTest::newRow("token unreadable, try again once open") << false << "retry" << true << QStringList{"go /home"};
    QTest::newRow("token unreadable, continue") << false << "continue" << false << QStringList{"go /welcome"};
}

void BootTest::unreadableStoreAsksTheCandidate()
{
    QFETCH(bool, lockedAtRestore);
    QFETCH(QString, choice);
    QFETCH(bool, unlockFirst);
    QFETCH(QStringList, expected);

    auto *storage = installClient(test::unreachableBaseUrl());
    storeSignIn(storage->values);
    const QString reason = QStringLiteral("The keyring is locked.");
    // A non-empty reason makes the store's reads fail with that text, which shows up in the
    // splash's message.
    if (lockedAtRestore)
        storage->unavailableReason = reason;
    startApp(storage);
    QVERIFY(waitUntil([&] { return !m_notifier->loading(); }));
    if (!lockedAtRestore) {
        QVERIFY(m_notifier->signedIn());
        // The lock starts only after a successful restore, so the splash's own read of the token
        // is the one that fails.
        storage->unavailableReason = reason;
    }

    SplashBackend splash;
    attach(splash);
    QSignalSpy failureShown(&splash, &SplashBackend::storeFailureChanged);
    // Called before start(): with nothing to choose yet, neither call may navigate or end the
    // wait.
    splash.continueWithoutSignIn(); // nothing to choose yet
    splash.retry();
    splash.start();
    m_clock->advance(900ms);
    QVERIFY(waitUntil([&] { return !splash.storeFailure().isEmpty(); }));
    // The fixed prefix followed by the store's own reason.
    QCOMPARE(splash.storeFailure(), QStringLiteral("Your saved sign-in could not be read: The keyring is locked."));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY(m_log->entries.isEmpty()); // it waits for the candidate
    // While it waits for the candidate, no timer runs, so time alone never moves the start on.
    QCOMPARE(m_clock->activeTimerCount(), 0);

    if (unlockFirst)
        storage->unavailableReason.clear();
    if (choice == "retry")
        splash.retry();
    else
        splash.continueWithoutSignIn();
    if (expected.isEmpty()) {
        // Still locked: the message shows again (cleared while trying, then set).
        QVERIFY(waitUntil([&] { return failureShown.size() == 3; }));
        QCOMPARE(splash.storeFailure(), QStringLiteral("Your saved sign-in could not be read: The keyring is locked."));
    } else {
        QVERIFY(waitUntil([&] { return !m_log->entries.isEmpty(); }));
        QVERIFY(splash.storeFailure().isEmpty());
    }
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(m_log->entries, expected);
    // A retry after unlocking also completes the restore, not just the navigation.
    if (choice == "retry" && unlockFirst)
        QVERIFY(m_notifier->signedIn());
    splash.continueWithoutSignIn();
    splash.retry();
    QCoreApplication::processEvents();
    if (expected.isEmpty()) // still locked: going on without the sign-in is still offered
        QCOMPARE(m_log->entries, QStringList{"go /welcome"});
    else // the choice was made: the buttons do nothing more
        QCOMPARE(m_log->entries, expected);
}

// Receives the URLs that would otherwise go to the desktop, so the test can count opens without
// launching anything.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

void BootTest::downloadOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://example.org/app.exe" << true;
    QTest::newRow("http") << "http://example.org/app.exe" << true;
    // The scheme is matched without regard to case.
    QTest::newRow("upper-case scheme") << "HTTPS://example.org/app.exe" << true;
    QTest::newRow("file") << "file:///C:/Windows/system32/calc.exe" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("no scheme") << "example.org/app.exe" << false;
    // A web scheme alone is not enough: an address with no host is refused.
    QTest::newRow("no host") << "https:///app.exe" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("custom scheme") << "ms-settings:windowsupdate" << false;
}

void BootTest::downloadOpensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    UrlCatcher catcher;
    // A handler for every scheme the rows use, so an address accepted by mistake is caught here
    // instead of reaching the system.
    for (const char *scheme : {"http", "https", "file", "javascript", "ms-settings"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    // The return value reports whether the address was handed on. A refused address must reach no
    // handler.
    QCOMPARE(ForceUpdateBackend::openDownload(address), opens);
    QCOMPARE(catcher.opened.size(), opens ? 1 : 0);
    if (opens) // twice: the dialog stays and opens it again
        QVERIFY(ForceUpdateBackend::openDownload(address));
    // Handlers are process-wide, so they are removed before the catcher is destroyed.
    for (const char *scheme : {"http", "https", "file", "javascript", "ms-settings"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TUVEK_QML_TEST_MAIN(BootTest)
#include "tst_boot.moc"
