#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tuvek {

// The marketer account of a log-in or registration reply (its `marketer` object).
struct MarketerLoginResult {
    qint64 id = 0;
    QString name;
    std::optional<QString> phoneNumber;
    std::optional<QString> telegramId;
    QString statusLabel;
    QString referralCode;
    QString referralLink;

    // `id` is a required integer; `name`, `status_label`, `referral_code` and `referral_link` take the
    // text form of any value (null gives ""); `phone_number` and `telegram_id` are texts or null.
    // Throws DecodeError.
    static MarketerLoginResult fromJson(const QJsonObject &object);
};

// The marketer's commission statement shown on the dashboard. Amounts are in naira.
struct MarketerStatement {
    QString name;
    QString statusLabel;
    QString referralCode;
    QString referralLink;
    double totalEarned = 0;
    double totalPaid = 0;
    double balance = 0;
    double directEarned = 0;
    double indirectEarned = 0;
    qint64 salesCount = 0;
    // The recent activity, in reply order; the dashboard reads `product`, `date`, `nature` and `amount`.
    QList<QVariantMap> recent;

    // From the status reply: `marketer` and `statement` must be objects; `name` and `status_label` are
    // required texts; missing or null amounts and counts give 0, a missing `recent` an empty list, and
    // every `recent` entry must be an object. Throws DecodeError.
    static MarketerStatement fromReply(const QJsonObject &reply);
};

} // namespace tuvek
