/*
 * Builds a User from a server JSON object using the json readers, so type errors surface as
 * TypeError, and writes it back under the same keys. toJson always writes every key.
 */
#include "models/User.h"

#include "models/JsonDecode.h"

#include <QJsonArray>

namespace tuvek {

User User::fromJson(const QJsonObject &object)
{
    User user;
    // requireInt limits the id to the int range even though the field is qint64.
    user.id = json::requireInt(object, QStringLiteral("id"));
    user.telegramId = json::requireString(object, QStringLiteral("telegram_id"));
    user.fullName = json::requireString(object, QStringLiteral("full_name"));
    user.phoneNumber = json::optionalString(object, QStringLiteral("phone_number"));
    const QJsonArray subjects = json::requireArray(object, QStringLiteral("subject_combination"));
    for (const QJsonValue &subject : subjects)
        user.subjectCombination << json::textForm(subject);
    user.examYear = json::requireInt(object, QStringLiteral("exam_year"));
    user.status = json::requireString(object, QStringLiteral("status"));
    // Only the JSON true counts: the text "true", 1, null or a missing key all give false.
    user.isMarketer = object.value(QStringLiteral("is_marketer")) == QJsonValue(true);
    return user;
}

QJsonObject User::toJson() const
{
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
