/*
 * Keeps the sign-up form's fields and the chosen subjects, checks them with the static validate(),
 * and sends them as a coroutine. A successful submission does not navigate at once. It emits
 * registered() and waits for confirmationClosed(), which goes to "/home". The submitting flag
 * stays set across that wait.
 */
#include "features/auth/SignupBackend.h"

#include "features/auth/FailureText.h"
#include "providers/accounts/AuthNotifier.h"
#include "shell/AppRouter.h"
#include "services/accounts/AuthService.h"

#include <QPointer>

namespace tuvek {

namespace {
std::optional<int> parseExamYear(const QString &text)
{
    bool ok = false;
    // toInt fails on anything but a whole number after trimming: " 2026 " gives 2026, and "20x6"
    // or an empty text gives nullopt.
    const int year = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return year;
}
} // namespace

SignupBackend::SignupBackend(QObject *parent) : AuthFormBackend(parent) { }

QStringList SignupBackend::subjects()
{
    return {
        QStringLiteral("Use of English"),
        QStringLiteral("Mathematics"),
        QStringLiteral("Biology"),
        QStringLiteral("Chemistry"),
        QStringLiteral("Physics"),
        QStringLiteral("Economics"),
        QStringLiteral("Government"),
        QStringLiteral("Christian Religion Studies"),
        QStringLiteral("Literature-in-English"),
        QStringLiteral("Islamic Religion Studies"),
        QStringLiteral("Commerce"),
        QStringLiteral("Principles of Accounts"),
    };
}

QString SignupBackend::validate(const QString &fullName, const QString &phone, const QString &password,
                                const QString &confirmPassword, int selectedCount, const QString &examYear)
{
    if (fullName.trimmed().isEmpty())
        return QStringLiteral("Please enter your full name.");
    if (phone.trimmed().isEmpty())
        return QStringLiteral("Please enter your phone number.");
    // Counts characters as typed, untrimmed, so "  abc " (six characters) passes.
    if (password.size() < 6)
        return QStringLiteral("Password must be at least 6 characters.");
    if (confirmPassword != password)
        return QStringLiteral("Passwords do not match.");
    // Any count other than exactly four fails, so three and five are both refused.
    if (selectedCount != kSubjectCount)
        return QStringLiteral("Please choose exactly 4 subjects.");
    const auto year = parseExamYear(examYear);
    // Both bounds are included: 2020 and 2030 pass, and 2019 or 2031 fail.
    if (!year || *year < 2020 || *year > 2030)
        return QStringLiteral("Exam year must be between 2020 and 2030.");
    return {};
}

QString SignupBackend::selectionText() const
{
    return QStringLiteral("Selected %1/%2").arg(selectedCount()).arg(kSubjectCount);
}

void SignupBackend::toggleSubject(const QString &subject)
{
    // removeOne() returns true when the subject was chosen, so a second tap on it deselects it.
    if (m_selected.removeOne(subject)) {
        Q_EMIT selectedChanged();
        return;
    }
    // A fifth pick leaves the list unchanged and only emits the notice.
    if (m_selected.size() >= kSubjectCount) {
        Q_EMIT notice(QStringLiteral("You can pick exactly 4 subjects."));
        return;
    }
    m_selected.append(subject);
    Q_EMIT selectedChanged();
}

void SignupBackend::submit()
{
    _submit();
}

QCoro::Task<> SignupBackend::_submit()
{
    QPointer<SignupBackend> self(this);
    const QString message
        = validate(m_fullName, m_phone, m_password, m_confirmPassword, selectedCount(), m_examYear);
    if (!message.isEmpty()) {
        _setError(message);
        co_return;
    }
    _setSubmitting(true);
    _setError(QString());

    QPointer<AuthNotifier> notifier(authNotifier());
    AuthService service = notifier->service();
    std::exception_ptr failure;
    try {
        // validate() has already passed, so parseExamYear() yields a value here. Names and phone
        // are sent trimmed, and the password as typed.
        const QJsonObject reply = co_await service.completeSignup(
            m_fullName.trimmed(), m_phone.trimmed(), m_selected, *parseExamYear(m_examYear), m_password);
        // A refusal (`success` false) creates no account: it fails here with the server's words.
        AuthService::requireAccepted(reply);
        // A profile that cannot be loaded leaves the sign-in state as it was; the account is active anyway.
        if (notifier)
            co_await notifier->refreshFromServer();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Only a failure releases the busy button here; success keeps it busy until
    // confirmationClosed().
    if (failure) {
        self->_setError(failureText(failure));
        self->_setSubmitting(false);
        co_return;
    }
    // The button stays busy until the confirmation is closed and the home screen replaces this one.
    self->m_awaitingConfirmation = true;
    Q_EMIT self->registered();
}

void SignupBackend::confirmationClosed()
{
    // Acts only once after a registration, so a repeated close, or a close without a registration,
    // does nothing.
    if (!m_awaitingConfirmation)
        return;
    m_awaitingConfirmation = false;
    // Navigating may destroy this screen, so the guard is checked before the flag is cleared.
    QPointer<SignupBackend> self(this);
    appRouter().go(QStringLiteral("/home"));
    if (self)
        _setSubmitting(false);
}

} // namespace tuvek
