/*
 * Exercises the login and sign-up screen backends against a FakeService and checks the request
 * each sends, the error line it shows and the single navigation it records. Each test makes a
 * fresh AuthNotifier over the installed client's storage, waits for its restore to finish and
 * gives it to the form before submit. The fake answers the login, complete-signup and profile
 * paths by path. Failed local checks must send no request, and refusals must show the server's
 * message or a fixed fallback. A login screen deleted mid-request must not navigate, though the
 * sign-in itself still completes.
 */
#include "AccountsFixture.h"
#include "NavigationLog.h"

#include "features/auth/LoginBackend.h"
#include "features/auth/SignupBackend.h"
#include "providers/accounts/AuthNotifier.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;

namespace {
const QString kLogin = QStringLiteral("/app/v1/auth/login");
const QString kSignup = QStringLiteral("/app/v1/registration/complete-signup");
const QString kMe = QStringLiteral("/app/v1/auth/me");
// Shown when a reply carries no usable words: a refusal without a message, or a success without
// tokens.
const QString kFallback = QStringLiteral("Something went wrong. Please try again.");
} // namespace

class LoginSignupTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<NavigationLog> m_log;
    AuthNotifier *m_notifier = nullptr;

private Q_SLOTS:
    void init()
    {
        m_log = std::make_unique<NavigationLog>();
    }
    void cleanup()
    {
        m_log.reset();
        delete m_notifier;
        m_notifier = nullptr;
    }

    void loginTrimsPhoneKeepsPasswordAndGoesHome();
    void loginNeedsBothFields_data();
    void loginNeedsBothFields();
    void loginFailureText_data();
    void loginFailureText();
    void loginScreenGoneShowsNothing();
    void signupChecks_data();
    void signupChecks();
    void fifthSubjectShowsNoticeAndKeepsFour();
    void signupSendsSelectionOrderAndConfirms();
    void signupRefusalShowsServerMessage_data();
    void signupRefusalShowsServerMessage();

private:
    void freshSignInState(MemorySecureStorage *storage)
    {
        // Built over the storage that installClient returned, so the login and sign-up replies are
        // saved where this notifier reads.
        m_notifier = new AuthNotifier(AuthService(ApiClient::instance(), storage));
        // The restore must finish first, so later signedIn checks see only the effect of the
        // submission.
        QVERIFY(waitUntil([&] { return !m_notifier->loading(); }));
    }
    static void fillValidSignup(SignupBackend &form)
    {
        // Name, phone and year carry blanks that submit trims; the password and its confirmation
        // match exactly.
        form.setProperty("fullName", "  Ada Obi ");
        form.setProperty("phone", " 08012345678 ");
        form.setProperty("password", "secret1");
        form.setProperty("confirmPassword", "secret1");
        form.setProperty("examYear", " 2027 ");
        // Exactly four subjects, chosen in this order. The order matters for subject_combination.
        for (const char *subject : {"Use of English", "Physics", "Chemistry", "Biology"})
            form.toggleSubject(QString::fromLatin1(subject));
    }
};

void LoginSignupTest::loginTrimsPhoneKeepsPasswordAndGoesHome()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    freshSignInState(storage);
    service.reply(kLogin, QJsonObject{{"success", true}, {"access_token", "a"}, {"refresh_token", "r"},
                                      {"user", candidateJson()}});

    LoginBackend login;
    login.setAuthNotifier(m_notifier);
    // Leading blanks and a trailing tab, all trimmed from the phone before sending.
    login.setProperty("phone", "  08012345678 \t");
    // The password is sent with its blanks kept.
    login.setProperty("password", " pass word ");
    QSignalSpy submitting(&login, &LoginBackend::submittingChanged);
    login.submit();
    // Set at once by submit(), before any reply arrives.
    QVERIFY(login.submitting());
    QVERIFY(login.error().isEmpty());

    QVERIFY(waitUntil([&] { return !m_log->entries.isEmpty(); }));
    QCOMPARE(m_log->entries, QStringList{"go /home"});
    QCOMPARE(service.requestsTo(kLogin).value(0).json(),
             (QJsonObject{{"phone", "08012345678"}, {"password", " pass word "}}));
    QCOMPARE(m_notifier->state().user()->fullName, QStringLiteral("Ada Obi"));
    QVERIFY(!login.submitting());
    // Exactly two changes: on at submit and off when the reply is handled.
    QCOMPARE(submitting.size(), 2);
}

void LoginSignupTest::loginNeedsBothFields_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    QTest::newRow("both empty") << "" << "" << false;
    // The phone is trimmed before the emptiness check, so blanks count as empty.
    QTest::newRow("phone only blanks") << "   " << "secret" << false;
    QTest::newRow("password empty") << "0801" << "" << false;
    // The password is checked only for being empty, not trimmed, so three blanks are sent.
    QTest::newRow("password only blanks is sent") << "0801" << "   " << true;
}

void LoginSignupTest::loginNeedsBothFields()
{
    QFETCH(QString, phone);
    QFETCH(QString, password);
    QFETCH(bool, sent);
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    freshSignInState(storage);
    // A 400 refusal whose detail is a plain string. Only rows that send reach it, and its text
    // becomes the error.
    service.reply(kLogin, QJsonObject{{"success", false}, {"detail", "Wrong phone number or password."}}, 400);

    LoginBackend login;
    login.setAuthNotifier(m_notifier);
    login.setProperty("phone", phone);
    login.setProperty("password", password);
    login.submit();
    if (!sent) {
        QCOMPARE(login.error(), QStringLiteral("Enter your phone number and password."));
        QVERIFY(!login.submitting());
        QCoreApplication::processEvents();
        // Checked after an event pass, so a request queued asynchronously would also be caught.
        QVERIFY(service.requests.isEmpty());
        return;
    }
    QVERIFY(waitUntil([&] { return !login.submitting(); }));
    QCOMPARE(service.requestsTo(kLogin).value(0).json().value("password"), QJsonValue(password));
    QCOMPARE(login.error(), QStringLiteral("Wrong phone number or password."));
}

void LoginSignupTest::loginFailureText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("error");
    QTest::newRow("server message")
        << 401
        << QJsonObject{{"success", false},
                       {"detail", QJsonObject{{"error", "bad_credentials"}, {"message", "Wrong password."}}}}
        << "Wrong password.";
    // A 503 with no words of its own gets a text chosen by its status.
    QTest::newRow("status without detail") << 503 << QJsonObject{{"success", false}}
                                           << "Service temporarily unavailable.";
    // success true without tokens does not sign in and falls back to the fixed text.
    QTest::newRow("reply without tokens") << 200 << QJsonObject{{"success", true}} << kFallback;
    // A refusal under a 2xx status is still an error, with the message read from the top level.
    QTest::newRow("2xx refusal") << 200 << QJsonObject{{"success", false}, {"message", "No account."}}
                                 << "No account.";
    QTest::newRow("2xx refusal with detail")
        << 200
        << QJsonObject{{"success", false}, {"detail", QJsonObject{{"error", "no_account"}, {"message", "No account."}}}}
        << "No account.";
    QTest::newRow("2xx refusal without words") << 200 << QJsonObject{{"success", false}} << kFallback;
    // Status 0 selects the unreachable address below. The reply registered for it is never
    // requested.
    QTest::newRow("unreachable") << 0 << QJsonObject{}
                                 << "Cannot reach the server. Check your internet connection.";
}

void LoginSignupTest::loginFailureText()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, error);
    FakeService service;
    // Only a non-zero status uses the live fake; 0 stands for a network failure.
    auto *storage = installClient(status ? service.baseUrl() : test::unreachableBaseUrl());
    freshSignInState(storage);
    service.reply(kLogin, reply, status);

    LoginBackend login;
    login.setAuthNotifier(m_notifier);
    login.setProperty("phone", "0801");
    login.setProperty("password", "secret");
    login.submit();
    QVERIFY(waitUntil([&] { return !login.submitting(); }));
    QCOMPARE(login.error(), error);
    QVERIFY(m_log->entries.isEmpty());
    // A failed login leaves the sign-in state signed out.
    QVERIFY(!m_notifier->signedIn());
    // The typed values stay.
    QCOMPARE(login.property("phone").toString(), QStringLiteral("0801"));
    QCOMPARE(login.property("password").toString(), QStringLiteral("secret"));
}

void LoginSignupTest::loginScreenGoneShowsNothing()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    freshSignInState(storage);
    service.reply(kLogin, QJsonObject{{"success", true}, {"access_token", "a"}, {"refresh_token", "r"},
                                      {"user", candidateJson()}});

    auto *login = new LoginBackend;
    login->setAuthNotifier(m_notifier);
    login->setProperty("phone", "0801");
    login->setProperty("password", "secret");
    login->submit();
    // Deleted while the request is in flight.
    delete login;
    // The login still completes and publishes the candidate, but nothing navigates.
    QVERIFY(waitUntil([&] { return m_notifier->signedIn(); }));
    QCoreApplication::processEvents();
    QVERIFY(m_log->entries.isEmpty());
}

void LoginSignupTest::signupChecks_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<int>("subjects");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("message");

    // Each row breaks one check; rows that break several show the first one's message.
    QTest::newRow("1 name blank") << "   " << "0801" << "secret" << "secret" << 4 << "2026"
                                  << "Please enter your full name.";
    QTest::newRow("1 beats all others") << "" << "" << "1" << "2" << 0 << "1999"
                                        << "Please enter your full name.";
    QTest::newRow("2 phone blank") << "Ada" << " " << "secret" << "secret" << 4 << "2026"
                                   << "Please enter your phone number.";
    QTest::newRow("2 beats 3") << "Ada" << "" << "12345" << "12345" << 4 << "2026"
                               << "Please enter your phone number.";
    QTest::newRow("3 password short") << "Ada" << "0801" << "12345" << "12345" << 4 << "2026"
                                      << "Password must be at least 6 characters.";
    // Length counts characters as typed, so six blanks meet the six-character minimum.
    QTest::newRow("3 six blanks pass") << "Ada" << "0801" << "      " << "      " << 4 << "2026" << "";
    // The confirmation is compared as typed, so one trailing blank is a mismatch.
    QTest::newRow("4 mismatch") << "Ada" << "0801" << "secret" << "secret " << 4 << "2026"
                                << "Passwords do not match.";
    // Comparison is case-sensitive, and it wins over having only three subjects.
    QTest::newRow("4 beats 5") << "Ada" << "0801" << "secret" << "Secret" << 3 << "2026"
                               << "Passwords do not match.";
    QTest::newRow("5 three subjects") << "Ada" << "0801" << "secret" << "secret" << 3 << "2026"
                                      << "Please choose exactly 4 subjects.";
    QTest::newRow("5 beats 6") << "Ada" << "0801" << "secret" << "secret" << 0 << "abc"
                               << "Please choose exactly 4 subjects.";
    QTest::newRow("6 2019") << "Ada" << "0801" << "secret" << "secret" << 4 << "2019"
                            << "Exam year must be between 2020 and 2030.";
    QTest::newRow("6 2031") << "Ada" << "0801" << "secret" << "secret" << 4 << "2031"
                            << "Exam year must be between 2020 and 2030.";
    // A year that does not parse as a number fails the same range check.
    QTest::newRow("6 in words") << "Ada" << "0801" << "secret" << "secret" << 4 << "twenty"
                                << "Exam year must be between 2020 and 2030.";
    QTest::newRow("6 empty") << "Ada" << "0801" << "secret" << "secret" << 4 << ""
                             << "Exam year must be between 2020 and 2030.";
    // Both ends of 2020 to 2030 are allowed.
    QTest::newRow("6 2020 passes") << "Ada" << "0801" << "secret" << "secret" << 4 << "2020" << "";
    // The year is trimmed before it is parsed.
    QTest::newRow("6 2027 with blanks passes") << "Ada" << "0801" << "secret" << "secret" << 4 << " 2027 " << "";
}

void LoginSignupTest::signupChecks()
{
    QFETCH(QString, fullName);
    QFETCH(QString, phone);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(int, subjects);
    QFETCH(QString, year);
    QFETCH(QString, message);

    // The static check returns the first failing check's message, or an empty string when all six
    // pass.
    QCOMPARE(SignupBackend::validate(fullName, phone, password, confirm, subjects, year), message);
    // Rows that pass stop here, since submitting them would send a real request.
    if (message.isEmpty())
        return;
    // Through the screen: the error line, and no request.
    FakeService service;
    installClient(service.baseUrl());
    SignupBackend form;
    form.setProperty("fullName", fullName);
    form.setProperty("phone", phone);
    form.setProperty("password", password);
    form.setProperty("confirmPassword", confirm);
    form.setProperty("examYear", year);
    for (int i = 0; i < subjects; ++i)
        form.toggleSubject(SignupBackend::subjects().at(i));
    form.submit();
    QCOMPARE(form.error(), message);
    QVERIFY(!form.submitting());
    QCoreApplication::processEvents();
    QVERIFY(service.requests.isEmpty());
}

void LoginSignupTest::fifthSubjectShowsNoticeAndKeepsFour()
{
    SignupBackend form;
    // The form starts with 2026 as its year and with no subjects selected.
    QCOMPARE(form.property("examYear").toString(), QStringLiteral("2026"));
    QCOMPARE(SignupBackend::subjects().size(), 12);
    QSignalSpy notices(&form, &SignupBackend::notice);
    QCOMPARE(form.selectionText(), QStringLiteral("Selected 0/4"));
    for (int i = 0; i < 3; ++i)
        form.toggleSubject(SignupBackend::subjects().at(i));
    QCOMPARE(form.selectionText(), QStringLiteral("Selected 3/4"));
    QVERIFY(!form.selectionComplete());
    form.toggleSubject(SignupBackend::subjects().at(3));
    QCOMPARE(form.selectionText(), QStringLiteral("Selected 4/4"));
    QVERIFY(form.selectionComplete());
    QCOMPARE(notices.size(), 0);
    // A fifth choice is refused with a notice rather than replacing one already picked.
    form.toggleSubject(QStringLiteral("Commerce"));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0][0].toString(), QStringLiteral("You can pick exactly 4 subjects."));
    QCOMPARE(form.selectedCount(), 4);
    QVERIFY(!form.isSelected(QStringLiteral("Commerce")));
}

void LoginSignupTest::signupSendsSelectionOrderAndConfirms()
{
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    freshSignInState(storage);
    service.reply(kSignup, QJsonObject{{"success", true}, {"access_token", "a"}, {"refresh_token", "r"},
                                       {"user", candidateJson()}});
    service.reply(kMe, QJsonObject{{"success", false}, {"detail", "Server error"}}, 500);

    SignupBackend form;
    form.setAuthNotifier(m_notifier);
    fillValidSignup(form);
    // Deselecting then selecting again moves the subject to the end of the selection order.
    form.toggleSubject(QStringLiteral("Use of English")); // deselect and reselect: now last
    form.toggleSubject(QStringLiteral("Use of English"));
    QSignalSpy registered(&form, &SignupBackend::registered);
    form.submit();
    QVERIFY(form.submitting());
    QVERIFY(waitUntil([&] { return registered.size() == 1; }));

    const auto sent = service.requestsTo(kSignup);
    QCOMPARE(sent.size(), 1);
    // Sent in selection order, with the trimmed name, phone and year, and the year as a number.
    QCOMPARE(sent[0].json(),
             (QJsonObject{{"full_name", "Ada Obi"},
                          {"phone_number", "08012345678"},
                          {"subject_combination", QJsonArray{"Physics", "Chemistry", "Biology", "Use of English"}},
                          {"exam_year", 2027},
                          {"password", "secret1"}}));
    // After registering, the form asks the profile path once. Its 500 leaves the notifier signed
    // out.
    QCOMPARE(service.requestsTo(kMe).size(), 1);
    // The profile fetch failed: the sign-in state stays as it was, the confirmation still shows.
    QVERIFY(!m_notifier->signedIn());
    QVERIFY(form.error().isEmpty());
    QVERIFY(m_log->entries.isEmpty());
    // submitting stays on while the confirmation is showing, until it is closed.
    QVERIFY(form.submitting());

    // Closing the confirmation is what navigates home, even though the profile fetch failed.
    form.confirmationClosed();
    QCOMPARE(m_log->entries, QStringList{"go /home"});
    // A second close does nothing more.
    form.confirmationClosed();
    QCOMPARE(m_log->entries.size(), 1);
}

void LoginSignupTest::signupRefusalShowsServerMessage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("error");
    const QString taken = QStringLiteral("This phone number is already registered.");
    QTest::newRow("409 phone taken")
        << 409
        << QJsonObject{{"success", false}, {"detail", QJsonObject{{"error", "phone_taken"}, {"message", taken}}}}
        << taken;
    // A 2xx refusal creates no account either: no confirmation, no home screen, nobody signed in.
    QTest::newRow("2xx refusal") << 200 << QJsonObject{{"success", false}, {"message", taken}} << taken;
    // A 2xx refusal whose detail object carries the message is handled like the 409.
    QTest::newRow("2xx refusal with detail")
        << 200
        << QJsonObject{{"success", false}, {"detail", QJsonObject{{"error", "phone_taken"}, {"message", taken}}}}
        << taken;
    QTest::newRow("2xx refusal without words") << 200 << QJsonObject{{"success", false}} << kFallback;
}

void LoginSignupTest::signupRefusalShowsServerMessage()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, error);
    FakeService service;
    auto *storage = installClient(service.baseUrl());
    freshSignInState(storage);
    service.reply(kSignup, reply, status);
    // A good profile reply is ready but must never be asked for, since a refusal creates no
    // account.
    service.reply(kMe, QJsonObject{{"success", true}, {"user", candidateJson()}});
    SignupBackend form;
    form.setAuthNotifier(m_notifier);
    fillValidSignup(form);
    QSignalSpy registered(&form, &SignupBackend::registered);
    form.submit();
    QVERIFY(waitUntil([&] { return !form.submitting(); }));
    QCOMPARE(form.error(), error);
    QCOMPARE(registered.size(), 0);
    // The four selected subjects stay after a refusal, so the candidate can submit again.
    QCOMPARE(form.selectedCount(), 4);
    QVERIFY(m_log->entries.isEmpty());
    QVERIFY(service.requestsTo(kMe).isEmpty());
    QVERIFY(!m_notifier->signedIn());
}

QTEST_GUILESS_MAIN(LoginSignupTest)
#include "tst_login_signup.moc"
