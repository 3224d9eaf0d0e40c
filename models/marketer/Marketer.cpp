/*
 * Decodes the marketer login reply and the marketer statement. The login result is lenient: apart
 * from the id, its text fields take the text form of any value. The statement requires `marketer`
 * and `statement` objects, with name and status_label as texts. Its amounts and sales count
 * default to zero when absent or null, but throw on another type. Entries of `recent` are kept as
 * raw variant maps without further checks.
 */
#include "models/marketer/Marketer.h"

#include "models/Decode.h"

#include <QJsonArray>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

QString textOrEmpty(const QJsonObject &object, QLatin1StringView key)
{
    // Any type is turned into text, and only null or absent gives "".
    return decode::textOf(object.value(key)).value_or(QString());
}

double amount(const QJsonObject &object, QLatin1StringView key)
{
    // Absent or null gives 0.0, while a text or other non-number throws "a number or null".
    return decode::optionalNumber(object, key).value_or(0.0);
}

} // namespace

MarketerLoginResult MarketerLoginResult::fromJson(const QJsonObject &object)
{
    MarketerLoginResult result;
    result.id = decode::requireInt(object, "id"_L1);
    result.name = textOrEmpty(object, "name"_L1);
    // Unlike the name, a phone number or Telegram id of a non-text type throws.
    result.phoneNumber = decode::optionalString(object, "phone_number"_L1);
    result.telegramId = decode::optionalString(object, "telegram_id"_L1);
    result.statusLabel = textOrEmpty(object, "status_label"_L1);
    result.referralCode = textOrEmpty(object, "referral_code"_L1);
    result.referralLink = textOrEmpty(object, "referral_link"_L1);
    return result;
}

MarketerStatement MarketerStatement::fromReply(const QJsonObject &reply)
{
    const QJsonObject marketer = decode::requireObject(reply, "marketer"_L1);
    const QJsonObject statement = decode::requireObject(reply, "statement"_L1);

    MarketerStatement s;
    s.name = decode::requireString(marketer, "name"_L1);
    s.statusLabel = decode::requireString(marketer, "status_label"_L1);
    s.referralCode = decode::optionalString(marketer, "referral_code"_L1).value_or(QString());
    s.referralLink = decode::optionalString(marketer, "referral_link"_L1).value_or(QString());
    s.totalEarned = amount(statement, "total_earned"_L1);
    s.totalPaid = amount(statement, "total_paid"_L1);
    s.balance = amount(statement, "balance"_L1);
    s.directEarned = amount(statement, "direct_earned"_L1);
    s.indirectEarned = amount(statement, "indirect_earned"_L1);
    // A real number such as 3.5 is not an integer and throws, while a missing count gives 0.
    s.salesCount = decode::optionalInt(statement, "sales_count"_L1).value_or(0);

    const QJsonValue recent = statement.value("recent"_L1);
    // A missing or null `recent` leaves the list empty; all other fields are already set at this
    // point.
    if (recent.isUndefined() || recent.isNull())
        return s;
    if (!recent.isArray())
        throw DecodeError(u"recent: expected list, got %1"_s.arg(decode::typeName(recent)));
    for (const QJsonValue &entry : recent.toArray()) {
        if (!entry.isObject())
            throw DecodeError(u"recent: expected object, got %1"_s.arg(decode::typeName(entry)));
        // Each entry is kept as a QVariantMap with whatever keys it has; only its being an object
        // is checked.
        s.recent.append(entry.toObject().toVariantMap());
    }
    return s;
}

} // namespace tuvek
