#pragma once

#include "models/marketer/Marketer.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tuvek {

// State and logic of the marketer dashboard: the statement query (loaded afresh on every visit, again
// on pull-to-refresh and on every incoming-message event), the texts of its cards and rows, copying the
// referral link, and log-out.
//
// Without a marketer session on this computer (none stored, a token the server refused, or after log-out)
// the dashboard shows the portal's log-in in place (`SignedOut`, with `notice` saying why when there is a
// reason); a 404 shows the "for TUVEK marketers" view.
class MarketerDashboardBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QString referralLink READ referralLink NOTIFY changed)
    Q_PROPERTY(QString referralCode READ referralCode NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString totalEarnedText READ totalEarnedText NOTIFY changed)
    Q_PROPERTY(QString totalPaidText READ totalPaidText NOTIFY changed)
    Q_PROPERTY(QString directText READ directText NOTIFY changed)
    Q_PROPERTY(QString indirectText READ indirectText NOTIFY changed)
    Q_PROPERTY(QString salesText READ salesText NOTIFY changed)
    // One map per activity row: `product`, `detail` (date and nature) and `amount`, ready to show.
    Q_PROPERTY(QVariantList activity READ activity NOTIFY changed)

public:
    enum Status { Loading, Failed, NotMarketer, Loaded, SignedOut };
    Q_ENUM(Status)

    explicit MarketerDashboardBackend(QObject *parent = nullptr);

    // "₦" and the amount with exactly two decimals, no grouping: 1500 -> "₦1500.00".
    static QString money(double amount);
    // The texts of one activity row: the product's text form or "—", the date and nature joined by
    // " • " (whichever are present), the amount in money format (₦0.00 when missing or null). Throws
    // DecodeError when the amount is present and not a number.
    static QVariantMap activityRow(const QVariantMap &entry);

    Status status() const { return m_status; }
    bool refreshing() const { return m_refreshing; }
    QString errorText() const { return m_errorText; }
    // The technical text of the failure, for support.
    QString errorDetail() const { return m_errorDetail; }
    QString notice() const { return m_notice; }
    QString name() const;
    QString statusLabel() const;
    QString referralLink() const;
    QString referralCode() const;
    QString balanceText() const;
    QString totalEarnedText() const;
    QString totalPaidText() const;
    QString directText() const;
    QString indirectText() const;
    QString salesText() const;
    QVariantList activity() const { return m_activity; }

    // Starts the first load and follows incoming-message events while the dashboard is open.
    Q_INVOKABLE void start();
    // Loads again; the statement on screen stays until the new one arrives.
    Q_INVOKABLE void refresh();
    // Puts exactly the referral link on the clipboard and shows "Link copied".
    Q_INVOKABLE void copyLink();
    // Removes the marketer's tokens and message marker (never the candidate's) and shows the log-in.
    Q_INVOKABLE void logout();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _load();
    QCoro::Task<> _logout();
    void _signedOut(const QString &notice);

    Status m_status = Loading;
    bool m_refreshing = false;
    bool m_loggingOut = false;
    quint64 m_serial = 0;
    QString m_errorText;
    QString m_errorDetail;
    QString m_notice;
    std::optional<MarketerStatement> m_statement;
    QVariantList m_activity;
};

} // namespace tuvek
