/*
 * Drives the marketer portal's two forms for QML. The static validators return the message of the
 * first failing check. Each submit method starts a coroutine that validates the trimmed inputs and
 * hands a MarketerService call to _run. _run owns the busy flag and the tab's error line. A
 * QPointer taken before each co_await stops any work on an object destroyed meanwhile, and start
 * picks the opening tab from the signed-in user.
 */
#include "features/marketer/MarketerPortalBackend.h"

#include "models/Decode.h"
#include "providers/accounts/AuthNotifier.h"
#include "services/marketer/MarketerService.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"

#include <QPointer>
#include <QTimer>

namespace tuvek {

namespace {

// Shown by _run when the operation throws anything other than MarketerPortalException, so raw
// exception text never reaches the form.
const QString kGenericFailure = QStringLiteral("Something went wrong. Please try again.");

// Counts only ASCII digits 0-9; spaces, '+', brackets and non-ASCII digits are ignored. Example:
// "+1 (555) 12" gives 6.
int digitCount(const QString &text)
{
    int digits = 0;
    for (const QChar c : text)
        digits += c.isDigit() && c.unicode() < 128 ? 1 : 0;
    return digits;
}

} // namespace

MarketerPortalBackend::MarketerPortalBackend(QObject *parent) : QObject(parent) { }

QString MarketerPortalBackend::validateLogin(const QString &phone, const QString &password)
{
    // Each check returns at its first failure, so one message is shown at a time, in the order
    // written here.
    if (phone.trimmed().isEmpty())
        return QStringLiteral("Enter your phone number.");
    if (password.isEmpty())
        return QStringLiteral("Enter your password.");
    return {};
}

QString MarketerPortalBackend::validateRegistration(const QString &fullName, const QString &phone,
                                                    const QString &password, const QString &confirmPassword,
                                                    const QString &referrerPhone)
{
    // The name is measured after trimming, so " A " fails with size 1; the upper bound in the
    // message is not checked here.
    if (fullName.trimmed().size() < 2)
        return QStringLiteral("Enter your full name (2-100 characters).");
    if (phone.trimmed().isEmpty())
        return QStringLiteral("Enter your phone number.");
    // The password length is counted untrimmed, so spaces count toward the six characters.
    if (password.size() < 6)
        return QStringLiteral("Password must be at least 6 characters.");
    if (password != confirmPassword)
        return QStringLiteral("Passwords do not match.");
    const QString referrer = referrerPhone.trimmed();
    // An empty referrer is allowed and becomes nullopt in _register. A non-empty one needs at
    // least seven ASCII digits: "555-1234" passes with 7.
    if (!referrer.isEmpty() && digitCount(referrer) < 7)
        return QStringLiteral("Referrer phone number looks invalid.");
    return {};
}

void MarketerPortalBackend::start()
{
    // The returned task is dropped, and the coroutine carries on by itself after each co_await.
    _start();
}

QCoro::Task<> MarketerPortalBackend::_start()
{
    // Taken before the first co_await so that destruction while hasSession is pending can be
    // detected.
    QPointer<MarketerPortalBackend> self(this);
    const std::optional<User> user = AuthNotifier::instance()->state().user();
    if (!user)
        co_return;
    // A signed-in user who is not a marketer gets the registration tab prefilled, and the phone is
    // copied only when it is present and non-empty.
    if (!user->isMarketer) {
        m_fullName = user->fullName;
        Q_EMIT fullNameChanged();
        if (user->phoneNumber && !user->phoneNumber->isEmpty()) {
            m_phone = *user->phoneNumber;
            Q_EMIT phoneChanged();
        }
        m_tab = RegisterTab;
        Q_EMIT tabChanged();
        co_return;
    }
    bool session = false;
    // Any exception from the session check leaves session false, which is the same as having no
    // session.
    try {
        MarketerService service;
        session = co_await service.hasSession();
    } catch (...) {
        // An unreadable store: stay on the log-in tab.
    }
    // The portal stays on the log-in tab when there is no stored session or the page went away
    // during the await.
    if (!self || !session)
        co_return;
    // After the page's first frame.
    QTimer::singleShot(0, this, [] { appRouter().pushReplacement(QStringLiteral("/marketer")); });
}

// One operation at a time: Return in a field while one runs does nothing (the buttons are disabled).
void MarketerPortalBackend::submitLogin()
{
    // _run sets m_busy before its first co_await, so a second submit during a running operation is
    // ignored.
    if (!m_busy)
        _login();
}

void MarketerPortalBackend::submitRegistration()
{
    if (!m_busy)
        _register();
}

QCoro::Task<> MarketerPortalBackend::_login()
{
    // The fields are read once here, and the lambda below captures copies, so edits made while the
    // request runs don't change what is sent.
    const QString phone = m_loginPhone.trimmed();
    const QString password = m_loginPassword;
    const QString invalid = validateLogin(phone, password);
    if (!invalid.isEmpty()) {
        _setLoginError(invalid);
        co_return;
    }
    std::function<QCoro::Task<>()> operation = [phone, password]() -> QCoro::Task<> {
        MarketerService service;
        co_await service.login(phone, password);
    };
    const QString welcome = QStringLiteral("Welcome back");
    // Passes the login tab's setter, so a failure lands in loginError and not in registerError.
    co_await _run(std::move(operation), &MarketerPortalBackend::_setLoginError, welcome);
}

QCoro::Task<> MarketerPortalBackend::_register()
{
    const QString name = m_fullName.trimmed();
    const QString phone = m_phone.trimmed();
    const QString password = m_password;
    const QString referrer = m_referrerPhone.trimmed();
    // confirmPassword is compared untrimmed against the untrimmed password.
    const QString invalid = validateRegistration(name, phone, password, m_confirmPassword, referrer);
    if (!invalid.isEmpty()) {
        _setRegisterError(invalid);
        co_return;
    }
    // An empty referrer becomes nullopt, so the service gets no referrer rather than an empty
    // string.
    const std::optional<QString> referrerPhone = referrer.isEmpty() ? std::nullopt : std::optional(referrer);
    std::function<QCoro::Task<>()> operation = [name, phone, password, referrerPhone]() -> QCoro::Task<> {
        MarketerService service;
        co_await service.registerWithPhone(name, phone, password, referrerPhone);
    };
    const QString welcome = QStringLiteral("You're registered! Your referral link is on your dashboard.");
    co_await _run(std::move(operation), &MarketerPortalBackend::_setRegisterError, welcome);
}

// Shared by login and registration. It turns busy on, clears the error and awaits the operation,
// then shows either the failure text or the welcome notice followed by the move to "/marketer".
QCoro::Task<> MarketerPortalBackend::_run(std::function<QCoro::Task<>()> operation, ErrorSetter setError,
                                          QString welcome)
{
    QPointer<MarketerPortalBackend> self(this);
    // The error is cleared before the operation starts, so a stale message from an earlier attempt
    // disappears at once.
    _setBusy(true);
    (this->*setError)(QString());

    QString failure;
    try {
        co_await operation();
    } catch (const MarketerPortalException &e) {
        // Portal exceptions carry a message meant for the user; every other exception becomes
        // kGenericFailure.
        failure = e.message();
    } catch (...) {
        failure = kGenericFailure;
    }
    // If the backend was destroyed during the await, no notice, error or navigation follows.
    if (!self)
        co_return;
    // Busy is cleared on both outcomes before the result is shown.
    _setBusy(false);
    if (!failure.isEmpty()) {
        (this->*setError)(failure);
        co_return;
    }
    AppNotices::instance().show(welcome);
    appRouter().pushReplacement(QStringLiteral("/marketer"));
}

void MarketerPortalBackend::_setBusy(bool busy)
{
    // Each setter emits only on a real change, so QML bindings don't refire for equal values.
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void MarketerPortalBackend::_setLoginError(const QString &error)
{
    if (m_loginError == error)
        return;
    m_loginError = error;
    Q_EMIT loginErrorChanged();
}

void MarketerPortalBackend::_setRegisterError(const QString &error)
{
    if (m_registerError == error)
        return;
    m_registerError = error;
    Q_EMIT registerErrorChanged();
}

} // namespace tuvek
