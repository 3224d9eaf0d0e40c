/*
 * Reads typed values from JSON objects by key and throws TypeError with messages of the form
 * "\"key\" is not ..." when a value does not fit. Integers are accepted as any finite whole double
 * within the int range, and a check runs before the cast. textForm turns any JSON value into text
 * and never throws.
 */
#include "models/JsonDecode.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace tuvek::json {

namespace {
[[noreturn]] void fail(const QString &key, const char *expected)
{
    // For example, a missing "id" gives `"id" is not an integer`. The message does not say which
    // type was found.
    throw TypeError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)));
}

bool isIntegral(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // Only finite, whole and of number type: 5.0 passes, while 5.5, Infinity and the text "5" do
    // not. There is no range test at this point.
    return std::isfinite(d) && std::trunc(d) == d;
}
} // namespace

QString requireString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        fail(key, "a text");
    return value.toString();
}

int requireInt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // The range is checked on the double before the cast, so static_cast only ever sees values
    // that fit an int. 3e9 fails as "an integer".
    if (!isIntegral(value) || value.toDouble() < std::numeric_limits<int>::min()
        || value.toDouble() > std::numeric_limits<int>::max())
        fail(key, "an integer");
    return static_cast<int>(value.toDouble());
}

QJsonObject requireObject(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        fail(key, "an object");
    return value.toObject();
}

QJsonArray requireArray(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        fail(key, "a list");
    return value.toArray();
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        fail(key, "a text or null");
    return value.toString();
}

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // 9.007199254740992e15 equals 2^53. Integral values below it print as decimal integers,
        // and larger ones fall through to the shortest 'g' form.
        if (isIntegral(value) && std::abs(value.toDouble()) < 9.007199254740992e15)
            return QString::number(value.toInteger());
        // No ".0" is appended here, so 2.5 gives "2.5".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null and an absent value both become the word "null".
    return QStringLiteral("null");
}

} // namespace tuvek::json
