/*
 * Builds a User from server JSON with the decode readers, so failures are DecodeError. The id
 * keeps the full qint64 range, and the exam year must also fit an int. toJson writes every field
 * back under the same keys.
 */
#include "models/accounts/User.h"

#include "models/Decode.h"

#include <QJsonArray>

#include <limits>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {
int requireYear(const QJsonObject &object, QLatin1StringView key)
{
    // decode::requireInt accepts any qint64, so the narrowing to int is checked here. For example,
    // 3000000000 gives `"exam_year" is out of range`.
    const qint64 value = decode::requireInt(object, key);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw DecodeError(QStringLiteral("\"%1\" is out of range").arg(QString(key)));
    return int(value);
}
} // namespace

User User::fromJson(const QJsonObject &object)
{
    User user;
    user.id = decode::requireInt(object, "id"_L1);
    user.telegramId = decode::requireString(object, "telegram_id"_L1);
    user.fullName = decode::requireString(object, "full_name"_L1);
    user.phoneNumber = decode::optionalString(object, "phone_number"_L1);
    for (const QJsonValue &subject : decode::requireArray(object, "subject_combination"_L1))
        user.subjectCombination << decode::textOf(subject).value_or(QStringLiteral("null"));
    user.examYear = requireYear(object, "exam_year"_L1);
    user.status = decode::requireString(object, "status"_L1);
    user.isMarketer = object.value("is_marketer"_L1) == QJsonValue(true);
    return user;
}
QJsonObject User::toJson() const
{
    // A missing phone number is written as JSON null, which optionalString reads back as none.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("telegram_id"), telegramId},
        {QStringLiteral("full_name"), fullName},
        {QStringLiteral("phone_number"), phoneNumber ? QJsonValue(*phoneNumber) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("subject_combination"), QJsonArray::fromStringList(subjectCombination)},
        {QStringLiteral("exam_year"), examYear},
        {QStringLiteral("status"), status},
        {QStringLiteral("is_marketer"), isMarketer},
    };
}

} // namespace tuvek
