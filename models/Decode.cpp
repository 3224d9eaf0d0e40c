/*
 * Checks values read from JSON objects and turns them into typed values, throwing DecodeError with
 * a message that names the key, the expected form and the type found. The require functions need a
 * present value of the right type. The optional functions give none for absent or null and throw
 * on any other wrong type. The check functions only validate. isInteger and typeName decide what
 * counts as an integer, both for the checks and for the error texts, while realText and textOf
 * give display forms. numberTruncated and objectOrNone never throw.
 */
#include "models/Decode.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace tuvek {

// The message is stored as a UTF-8 std::string through toStdString, and message() converts what()
// back, so the text round-trips.
DecodeError::DecodeError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString DecodeError::message() const
{
    return QString::fromStdString(what());
}

QString DecodeError::toString() const
{
    // For example, the message `"id" must be an integer, got text` becomes `DecodeError("id" must
    // be an integer, got text)`.
    return QStringLiteral("DecodeError(") + message() + QLatin1Char(')');
}

namespace decode {

bool isInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    // A value that Qt holds as a 64-bit integer reports LongLong here and counts as an integer
    // straight away, without the double checks below.
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return true;
    const double d = value.toDouble();
    // The bounds are -2^63 (inclusive) and 2^63 (exclusive) as doubles, which is the qint64 range.
    // So -3.0 passes, 2.5 fails the truncation test, 1e19 fails the range test, and NaN or an
    // infinity fail isfinite.
    return std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("boolean");
    // Numbers are split by isInteger, so 5 is named "integer" and 5.5 is named "real number" in
    // messages.
    case QJsonValue::Double: return isInteger(value) ? QStringLiteral("integer") : QStringLiteral("real number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    case QJsonValue::Undefined: break;
    }
    // An absent key reads as Undefined and is named "nothing", giving for example `"status" must
    // be text, got nothing`.
    return QStringLiteral("nothing");
}

static QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString s = QString::number(d, 'g', QLocale::FloatingPointShortest);
    // The shortest form of 3.0 is "3", so ".0" is appended to give "3.0" and keep it apart from an
    // integer. "2.5" or a form with an exponent already shows a real number and is left as it is.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

std::optional<QString> textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (isInteger(value))
            return QString::number(value.toInteger());
        return realText(value.toDouble());
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

[[noreturn]] static void fail(QLatin1StringView key, const QString &expected, const QJsonValue &value)
{
    // The message has the form `"exam_year" must be an integer, got real number`: the key, the
    // expected form, then typeName of the value found.
    throw DecodeError(QStringLiteral("\"%1\" must be %2, got %3")
                          .arg(QString(key), expected, typeName(value)));
}

static bool absentOrNull(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

QString requireString(const QJsonObject &object, QLatin1StringView key)
{
    // object.value gives Undefined for a missing key, so an absent key and null both fail here,
    // named "nothing" and "null".
    const QJsonValue v = object.value(key);
    if (!v.isString())
        fail(key, QStringLiteral("text"), v);
    return v.toString();
}

qint64 requireInt(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue v = object.value(key);
    if (!isInteger(v))
        fail(key, QStringLiteral("an integer"), v);
    return v.toInteger();
}

QJsonObject requireObject(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue v = object.value(key);
    if (!v.isObject())
        fail(key, QStringLiteral("an object"), v);
    return v.toObject();
}

QJsonArray requireArray(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue v = object.value(key);
    if (!v.isArray())
        fail(key, QStringLiteral("a list"), v);
    return v.toArray();
}

static qint64 truncated(double d)
{
    constexpr double lo = double(std::numeric_limits<qint64>::min());
    constexpr double hi = double(std::numeric_limits<qint64>::max());
    // The comparisons are negated so that NaN, which compares false to everything, lands in the
    // first branch and gives the minimum. hi rounds to 2^63 as a double, so only values below it
    // reach the cast: -1e300 gives min, 1e300 gives max, and 2.7 gives 2.
    if (!(d > lo))
        return std::numeric_limits<qint64>::min();
    if (!(d < hi))
        return std::numeric_limits<qint64>::max();
    return qint64(std::trunc(d));
}

std::optional<qint64> numberTruncated(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    if (isInteger(value))
        return value.toInteger();
    return truncated(value.toDouble());
}

qint64 requireNumberTruncated(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue v = object.value(key);
    const std::optional<qint64> n = numberTruncated(v);
    // Absent, null and non-number values all come back as none, and each fails as "a number".
    if (!n)
        fail(key, QStringLiteral("a number"), v);
    return *n;
}

// The value under key when it is absent or null (none) or passes `is` (its `get` form); otherwise fails.
template<typename Is, typename Get>
static auto optionalOf(const QJsonObject &object, QLatin1StringView key, Is is, Get get, const char *expected)
    -> std::optional<decltype(get(QJsonValue()))>
{
    const QJsonValue v = object.value(key);
    if (absentOrNull(v))
        return std::nullopt;
    if (!is(v))
        fail(key, QString::fromLatin1(expected), v);
    return get(v);
}

std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key)
{
    return optionalOf(object, key, [](const QJsonValue &v) { return v.isString(); },
                      [](const QJsonValue &v) { return v.toString(); }, "text or null");
}

std::optional<qint64> optionalInt(const QJsonObject &object, QLatin1StringView key)
{
    return optionalOf(object, key, isInteger, [](const QJsonValue &v) { return v.toInteger(); },
                      "an integer or null");
}

std::optional<double> optionalNumber(const QJsonObject &object, QLatin1StringView key)
{
    return optionalOf(object, key, [](const QJsonValue &v) { return v.isDouble(); },
                      [](const QJsonValue &v) { return v.toDouble(); }, "a number or null");
}

std::optional<bool> optionalBool(const QJsonObject &object, QLatin1StringView key)
{
    return optionalOf(object, key, [](const QJsonValue &v) { return v.isBool(); },
                      [](const QJsonValue &v) { return v.toBool(); }, "true, false or null");
}

static QString rangeText(qint64 lo, qint64 hi)
{
    return QStringLiteral("an integer from %1 to %2").arg(lo).arg(hi);
}

// The value itself in an error about its range: integers exactly, other numbers in their shortest form.
static QString valueText(const QJsonValue &value)
{
    // Integers held as LongLong print exactly. Other numbers, including integral ones held as
    // doubles, go through realText, and non-numbers show their type name.
    if (isInteger(value) && value.toVariant().typeId() == QMetaType::LongLong)
        return QString::number(value.toInteger());
    if (value.isDouble())
        return realText(value.toDouble());
    return typeName(value);
}

qint64 requireIntIn(const QJsonObject &object, QLatin1StringView key, qint64 lo, qint64 hi)
{
    const QJsonValue v = object.value(key);
    // One message covers both a wrong type and a value out of range. With lo 1 and hi 12, the
    // value 13 gives `"n" must be an integer from 1 to 12, got 13`, and a text gives `... got
    // text`.
    if (!isInteger(v) || v.toInteger() < lo || v.toInteger() > hi)
        throw DecodeError(QStringLiteral("\"%1\" must be %2, got %3").arg(QString(key), rangeText(lo, hi), valueText(v)));
    return v.toInteger();
}

std::optional<qint64> optionalIntIn(const QJsonObject &object, QLatin1StringView key, qint64 lo, qint64 hi)
{
    // Only absence and null return early. Any present value, whatever its type, gets the full
    // range check and its message.
    if (absentOrNull(object.value(key)))
        return std::nullopt;
    return requireIntIn(object, key, lo, hi);
}

std::optional<double> optionalNumberIn(const QJsonObject &object, QLatin1StringView key, double lo, double hi)
{
    // optionalNumber reports a wrong type first, as "a number or null". Only a number then meets
    // the range test, whose negated form also rejects NaN and the infinities.
    const std::optional<double> d = optionalNumber(object, key);
    if (d && !(std::isfinite(*d) && *d >= lo && *d <= hi))
        throw DecodeError(QStringLiteral("\"%1\" must be a number from %2 to %3, got %4")
                              .arg(QString(key), realText(lo), realText(hi), realText(*d)));
    return d;
}

qint64 intElementIn(const QJsonValue &value, const QString &what, qint64 lo, qint64 hi)
{
    // With lo 0 and hi 5, an element 9 gives "<what> must be integers from 0 to 5, got 9". `what`
    // is used as given, so it should read as a plural.
    if (!isInteger(value) || value.toInteger() < lo || value.toInteger() > hi)
        throw DecodeError(QStringLiteral("%1 must be integers from %2 to %3, got %4")
                              .arg(what, QString::number(lo), QString::number(hi), valueText(value)));
    return value.toInteger();
}

// Each check calls the matching optional reader only so that it can throw, and discards the value.
void checkStringOrNull(const QJsonObject &object, QLatin1StringView key) { optionalString(object, key); }
void checkIntOrNull(const QJsonObject &object, QLatin1StringView key) { optionalInt(object, key); }
void checkNumberOrNull(const QJsonObject &object, QLatin1StringView key) { optionalNumber(object, key); }
void checkBoolOrNull(const QJsonObject &object, QLatin1StringView key) { optionalBool(object, key); }

void checkArrayOrNull(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue v = object.value(key);
    // There is no optional array reader, so the test is written out here: absent, null or an array
    // pass.
    if (!absentOrNull(v) && !v.isArray())
        fail(key, QStringLiteral("an array or null"), v);
}

std::optional<QJsonObject> objectOrNone(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue v = object.value(key);
    // Unlike requireObject, a wrong type or an absent key gives none instead of throwing.
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

} // namespace decode
} // namespace tuvek
