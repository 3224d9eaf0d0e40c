/*
 * Tests the auth notifier over the fake service and an in-memory store: restoring first publishes
 * the cached user and then the server profile, a missing token or cached user or an unreadable
 * store ends signed out, an unreachable server keeps the cached user, clearing and logout run the
 * sign-out hooks, and a notifier given a store keeps using it after another store becomes the
 * process-wide one. The last test uses the app's own notifier, router and root reactions to check
 * that a forced logout clears the store and goes to login, and does not navigate when the store
 * cannot be cleared.
 */
#include "AccountsFixture.h"
#include "NavigationLog.h"

#include "providers/accounts/AuthNotifier.h"
#include "shell/AuthRootReactions.h"
#include "shell/AppRouter.h"
#include "services/accounts/SignOutHooks.h"

#include <QSignalSpy>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;

namespace {
const QString kMe = QStringLiteral("/app/v1/auth/me");

// Writes the three keys a completed sign-in leaves, with the named candidate stored as compact
// JSON.
void storeSignIn(MemorySecureStorage *storage, const QString &name)
{
    storage->values.insert("access_token", "acc-1");
    storage->values.insert("refresh_token", "ref-1");
    storage->values.insert("user_json",
                           QString::fromUtf8(QJsonDocument(candidateJson(name)).toJson(QJsonDocument::Compact)));
}

// A holder over the API client and the given store.
AuthService serviceOver(SecureStorage *storage)
{
    // The store is passed explicitly, so the service does not depend on which store is
    // process-wide at the time.
    return AuthService(ApiClient::instance(), storage);
}

// Turns each published state into "restoring", the user's full name, or "signed out", for short
// comparisons.
QStringList names(const QList<AuthState> &states)
{
    QStringList result;
    for (const AuthState &state : states)
        result << (state.loading() ? QStringLiteral("restoring")
                   : state.user()  ? state.user()->fullName
                                   : QStringLiteral("signed out"));
    return result;
}
} // namespace

class AuthStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoreShowsCachedThenServerProfile();
    void restoreWithoutCachedCandidateIsSignedOut_data();
    void restoreWithoutCachedCandidateIsSignedOut();
    void unreachableServerKeepsCachedCandidate();
    void clearLocalAndLogout();
    void clearLocalFailureLeavesState();
    void operationsUseTheHoldersOwnStore();
    void unreadableStoreIsSignedOutWithItsReason();
    void forcedLogoutClearsAndGoesToLogin();
};

void AuthStateTest::restoreShowsCachedThenServerProfile()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    storeSignIn(storage, "Ada Obi");
    service.reply(kMe, QJsonObject{{"success", true}, {"user", candidateJson("Ada Eze")}});

    QList<AuthState> published;
    AuthNotifier notifier(serviceOver(storage));
    // The notifier starts out restoring; the handler is connected afterwards, so only the two
    // later states are collected: the cached user, then the server's.
    QCOMPARE(notifier.state(), AuthState::restoring());
    connect(&notifier, &AuthNotifier::stateChanged, this, [&](const AuthState &s) { published << s; });

    QVERIFY(waitUntil([&] { return published.size() == 2; }));
    QCOMPARE(names(published), (QStringList{"Ada Obi", "Ada Eze"}));
    QCOMPARE(service.requestsTo(kMe).value(0).header("Authorization"), QByteArray("Bearer acc-1"));
    // The server's profile also replaces the cached user in the store.
    QVERIFY(storage->values.value("user_json").contains("Ada Eze"));
}

void AuthStateTest::restoreWithoutCachedCandidateIsSignedOut_data()
{
    QTest::addColumn<QStringList>("remove");
    QTest::newRow("token without user_json") << QStringList{"user_json"};
    QTest::newRow("user_json without token") << QStringList{"access_token"};
}

// Either key missing ends signed out without any request to the server.
void AuthStateTest::restoreWithoutCachedCandidateIsSignedOut()
{
    QFETCH(QStringList, remove);
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    storeSignIn(storage, "Ada Obi");
    for (const QString &key : remove)
        storage->values.remove(key);

    AuthNotifier notifier(serviceOver(storage));
    QVERIFY(waitUntil([&] { return !notifier.loading(); }));
    QCOMPARE(notifier.state(), AuthState::signedOut());
    QVERIFY(service.requests.isEmpty());
}

// The failing server does not discard the cached sign-in: the user stays, no state change is
// published and the token stays stored.
void AuthStateTest::unreachableServerKeepsCachedCandidate()
{
    auto *storage = installClient(test::unreachableBaseUrl());
    storeSignIn(storage, "Ada Obi");

    AuthNotifier notifier(serviceOver(storage));
    QVERIFY(waitUntil([&] { return !notifier.loading(); }));
    QCOMPARE(notifier.state().user()->fullName, QStringLiteral("Ada Obi"));
    // The background refresh fails; the state stays.
    QSignalSpy changes(&notifier, &AuthNotifier::stateChanged);
    await(notifier.refreshFromServer());
    QCOMPARE(changes.size(), 0);
    QVERIFY(notifier.signedIn());
    QVERIFY(storage->values.contains("access_token"));
}

void AuthStateTest::clearLocalAndLogout()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    int hookRuns = 0;
    SignOutHooks::add(QStringLiteral("test"), [&] { ++hookRuns; });

    AuthNotifier notifier(serviceOver(storage));
    QVERIFY(waitUntil([&] { return !notifier.loading(); }));
    QSignalSpy changes(&notifier, &AuthNotifier::stateChanged);
    // Clearing while already signed out still publishes one change.
    await(notifier.clearLocal()); // while signed out: publishes signed out again
    QCOMPARE(changes.size(), 1);
    QCOMPARE(notifier.state(), AuthState::signedOut());
    QVERIFY(service.requests.isEmpty());

    storeSignIn(storage, "Ada Obi");
    // The store is filled again before signing in, so logout has tokens to send and clear.
    await(notifier.setUser(User::fromJson(candidateJson())));
    QVERIFY(notifier.signedIn());
    await(notifier.logout());
    QCOMPARE(notifier.state(), AuthState::signedOut());
    QVERIFY(!storage->values.contains("access_token"));
    QCOMPARE(service.requestsTo("/app/v1/auth/logout").size(), 1);
    // Two hook runs in all, counted across the clearLocal and logout calls above.
    QCOMPARE(hookRuns, 2);
    SignOutHooks::remove(QStringLiteral("test"));
}

// When the store fails, clearLocal throws StorageException and the notifier stays signed in.
void AuthStateTest::clearLocalFailureLeavesState()
{
    auto *storage = installClient(test::unreachableBaseUrl());
    AuthNotifier notifier(serviceOver(storage));
    QVERIFY(waitUntil([&] { return !notifier.loading(); }));
    await(notifier.setUser(User::fromJson(candidateJson())));
    storage->unavailableReason = QStringLiteral("The keyring is locked.");
    QVERIFY_THROWS_EXCEPTION(StorageException, await(notifier.clearLocal()));
    QVERIFY(notifier.signedIn());
}

// Clearing and logout act on the store the notifier was built with, not on the one set
// process-wide later.
void AuthStateTest::operationsUseTheHoldersOwnStore()
{
    FakeService service;
    auto *own = installClient(service.baseUrl());
    storeSignIn(own, "Ada Obi");
    AuthNotifier notifier(serviceOver(own));
    QVERIFY(waitUntil([&] { return !notifier.loading(); }));
    QVERIFY(notifier.signedIn());

    // Another store becomes the process-wide one; the holder keeps working on its own.
    MemorySecureStorage other;
    storeSignIn(&other, "Someone Else");
    SecureStorage::setInstance(&other);
    await(notifier.clearLocal());
    QVERIFY(own->values.isEmpty());
    // The other store keeps its three keys after both the clear and the logout.
    QCOMPARE(other.values.size(), 3);
    storeSignIn(own, "Ada Obi");
    await(notifier.logout());
    QVERIFY(own->values.isEmpty());
    QCOMPARE(other.values.size(), 3);
    // Puts the fixture's store back as process-wide for the later tests.
    SecureStorage::setInstance(own);
}

// A failing store ends the restore signed out and keeps the failure's text, which a later
// successful restore clears.
void AuthStateTest::unreadableStoreIsSignedOutWithItsReason()
{
    auto *storage = installClient(test::unreachableBaseUrl());
    storeSignIn(storage, "Ada Obi");
    storage->unavailableReason = QStringLiteral("The keyring is locked.");
    AuthNotifier notifier(serviceOver(storage));
    QVERIFY(waitUntil([&] { return !notifier.loading(); }));
    QCOMPARE(notifier.state(), AuthState::signedOut());
    QCOMPARE(notifier.restoreFailure(), QStringLiteral("The keyring is locked."));

    // Read again once the keyring is open: signed in, the failure forgotten.
    storage->unavailableReason.clear();
    await(notifier.restore());
    QCOMPARE(notifier.state().user()->fullName, QStringLiteral("Ada Obi"));
    QVERIFY(notifier.restoreFailure().isEmpty());
}

// The root reactions act on the app-wide notifier, so this test signs it in through the store
// installed just before.
void AuthStateTest::forcedLogoutClearsAndGoesToLogin()
{
    auto *storage = installClient(test::unreachableBaseUrl());
    storeSignIn(storage, "Ada Obi");
    // The app's holder, over the store just installed: the root's reactions act on it.
    AuthNotifier &notifier = *AuthNotifier::instance();
    QVERIFY(waitUntil([&] { return !notifier.loading(); }));
    QVERIFY(notifier.signedIn());

    NavigationLog navigations;
    appRouter().push(QStringLiteral("/practice"));
    // Cleared after the push, so only the reaction's navigation is logged.
    navigations.entries.clear();
    AuthRootReactions reactions;
    const QString message = QStringLiteral("Your session has ended. Please log in again.");
    Q_EMIT ApiClient::instance()->forcedLogout(message);

    QVERIFY(waitUntil([&] { return !navigations.entries.isEmpty(); }));
    QCOMPARE(navigations.entries, QStringList{"go /login"});
    QCOMPARE(appRouter().depth(), 1);
    // The login entry carries the logout message as its "message" property.
    QCOMPARE(appRouter().topEntry().value("properties").toMap().value("message").toString(), message);
    QCOMPARE(notifier.state(), AuthState::signedOut());
    QVERIFY(storage->values.isEmpty());

    // When the store cannot be cleared, nobody is sent to the login screen.
    navigations.entries.clear();
    storage->unavailableReason = QStringLiteral("The keyring is locked.");
    Q_EMIT ApiClient::instance()->forcedLogout(message);
    // Lets queued events run once before checking that nothing navigated.
    QCoreApplication::processEvents();
    QVERIFY(navigations.entries.isEmpty());
}

QTEST_GUILESS_MAIN(AuthStateTest)
#include "tst_auth_state.moc"
