#include "features/marketer/MarketerDashboardBackend.h"

#include "core/MessageError.h"
#include "models/Decode.h"
#include "providers/ErrorText.h"
#include "services/NotificationService.h"
#include "services/marketer/MarketerService.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonValue>
#include <QPointer>

namespace tuvek {

MarketerDashboardBackend::MarketerDashboardBackend(QObject *parent) : QObject(parent) { }

QString MarketerDashboardBackend::money(double amount)
{
    return QStringLiteral("₦") + QString::number(amount, 'f', 2);
}

QVariantMap MarketerDashboardBackend::activityRow(const QVariantMap &entry)
{
    const auto textOf = [&entry](const char *key) {
        return decode::textOf(QJsonValue::fromVariant(entry.value(QLatin1String(key))));
    };
    QStringList detail;
    for (const char *key : {"date", "nature"}) {
        if (const std::optional<QString> part = textOf(key); part && !part->isEmpty())
            detail.append(*part);
    }
    const QJsonValue amount = QJsonValue::fromVariant(entry.value(QStringLiteral("amount")));
    if (!amount.isUndefined() && !amount.isNull() && !amount.isDouble())
        throw DecodeError(QStringLiteral("amount: expected number, got %1").arg(decode::typeName(amount)));
    return QVariantMap{
        {QStringLiteral("product"), textOf("product").value_or(QStringLiteral("—"))},
        {QStringLiteral("detail"), detail.join(QStringLiteral(" • "))},
        {QStringLiteral("amount"), money(amount.toDouble(0))},
    };
}

QString MarketerDashboardBackend::name() const { return m_statement ? m_statement->name : QString(); }
QString MarketerDashboardBackend::statusLabel() const { return m_statement ? m_statement->statusLabel : QString(); }
QString MarketerDashboardBackend::referralLink() const { return m_statement ? m_statement->referralLink : QString(); }
QString MarketerDashboardBackend::referralCode() const { return m_statement ? m_statement->referralCode : QString(); }
QString MarketerDashboardBackend::balanceText() const { return money(m_statement ? m_statement->balance : 0); }
QString MarketerDashboardBackend::totalEarnedText() const { return money(m_statement ? m_statement->totalEarned : 0); }
QString MarketerDashboardBackend::totalPaidText() const { return money(m_statement ? m_statement->totalPaid : 0); }
QString MarketerDashboardBackend::directText() const { return money(m_statement ? m_statement->directEarned : 0); }
QString MarketerDashboardBackend::indirectText() const { return money(m_statement ? m_statement->indirectEarned : 0); }
QString MarketerDashboardBackend::salesText() const
{
    return QString::number(m_statement ? m_statement->salesCount : 0);
}

void MarketerDashboardBackend::start()
{
    connect(&NotificationService::instance(), &NotificationService::incoming, this,
            &MarketerDashboardBackend::refresh, Qt::UniqueConnection);
    _load();
}

void MarketerDashboardBackend::refresh()
{
    _load();
}

QCoro::Task<> MarketerDashboardBackend::_load()
{
    QPointer<MarketerDashboardBackend> self(this);
    const quint64 serial = ++m_serial;
    m_refreshing = true;
    if (m_status != Loaded)
        m_status = Loading;
    Q_EMIT changed();

    MarketerService service;
    std::optional<MarketerStatement> statement;
    std::exception_ptr failure;
    bool noSession = false;
    try {
        noSession = !co_await service.hasSession();
        if (self && !noSession)
            statement = co_await service.fetchStatus();
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer load (or a log-out) owns the screen now.
    if (!self || serial != m_serial || m_loggingOut)
        co_return;
    m_refreshing = false;
    if (noSession) {
        _signedOut(QString());
        co_return;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const MarketerPortalException &e) {
            if (e.sessionExpired()) {
                _signedOut(e.message());
                co_return;
            }
        } catch (...) {
        }
        const FailureWords words = describeFailure(failure);
        m_errorText = words.sentence;
        m_errorDetail = words.detail;
        m_status = Failed;
        m_statement.reset();
        m_activity.clear();
        Q_EMIT changed();
        co_return;
    }
    m_errorText.clear();
    m_errorDetail.clear();
    m_statement = statement;
    m_activity.clear();
    if (statement) {
        try {
            for (const QVariantMap &entry : statement->recent)
                m_activity.append(activityRow(entry));
        } catch (const DecodeError &) {
            m_statement.reset();
            m_activity.clear();
            const FailureWords words = describeFailure(std::current_exception());
            m_errorText = words.sentence;
            m_errorDetail = words.detail;
            m_status = Failed;
            Q_EMIT changed();
            co_return;
        }
    }
    m_status = statement ? Loaded : NotMarketer;
    Q_EMIT changed();
}

void MarketerDashboardBackend::copyLink()
{
    if (!m_statement || m_statement->referralLink.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_statement->referralLink);
    AppNotices::instance().show(QStringLiteral("Link copied"));
}

void MarketerDashboardBackend::logout()
{
    if (m_loggingOut)
        return;
    _logout();
}

QCoro::Task<> MarketerDashboardBackend::_logout()
{
    QPointer<MarketerDashboardBackend> self(this);
    m_loggingOut = true;
    QString failure;
    try {
        MarketerService service;
        co_await service.logout();
    } catch (const MessageError &e) {
        failure = e.message();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        // The session is still stored: stay on the dashboard.
        m_loggingOut = false;
        AppNotices::instance().show(failure);
        co_return;
    }
    m_loggingOut = false;
    ++m_serial; // a load still running belongs to the old session
    AppNotices::instance().show(QStringLiteral("You are logged out of the marketer dashboard."));
    _signedOut(QString());
}

void MarketerDashboardBackend::_signedOut(const QString &notice)
{
    m_refreshing = false;
    m_status = SignedOut;
    m_notice = notice;
    m_errorText.clear();
    m_errorDetail.clear();
    m_statement.reset();
    m_activity.clear();
    Q_EMIT changed();
}

} // namespace tuvek
