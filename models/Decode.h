#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tuvek {

// A reply or stored record whose JSON shape is not the one expected (a value of the wrong type, a
// required key missing). Raised by every decoder in models/ and passed through by the services.
class DecodeError : public std::runtime_error
{
public:
    explicit DecodeError(const QString &message);
    QString message() const;
    // "DecodeError(" + message + ")", the text form shown to the candidate where an error text is shown.
    QString toString() const;
};

namespace decode {

// A JSON number with an integral value (5, -3). Qt's JSON reader keeps 2019.0 as the integer 2019, so an
// integral real number in a reply counts as an integer; 2019.5 does not.
bool isInteger(const QJsonValue &value);

// The JSON type name used in error messages ("text", "integer", "number", "object", ...).
QString typeName(const QJsonValue &value);

// The text form of a value: a text as is, an integer in decimal, a real number in the shortest form that
// reads back (always with a fraction: 2019.0), true/false, arrays and objects as compact JSON.
// Null and absent values have none.
std::optional<QString> textOf(const QJsonValue &value);

// Any JSON number truncated towards zero to an integer (clamped to the qint64 range); none for any other
// value. Never throws.
std::optional<qint64> numberTruncated(const QJsonValue &value);

// Required values: absent, null or of another type throw DecodeError naming the key.
QString requireString(const QJsonObject &object, QLatin1StringView key);
qint64 requireInt(const QJsonObject &object, QLatin1StringView key);
QJsonObject requireObject(const QJsonObject &object, QLatin1StringView key);
QJsonArray requireArray(const QJsonObject &object, QLatin1StringView key);
// Any JSON number, truncated towards zero to an integer.
qint64 requireNumberTruncated(const QJsonObject &object, QLatin1StringView key);

// An integer within [lo, hi]: absent, null, another type or a value outside the range throw DecodeError
// naming the key (a count beyond the int range never becomes another number).
qint64 requireIntIn(const QJsonObject &object, QLatin1StringView key, qint64 lo, qint64 hi);
// The same for an optional value: absent or null give none.
std::optional<qint64> optionalIntIn(const QJsonObject &object, QLatin1StringView key, qint64 lo, qint64 hi);
// A number within [lo, hi] (finite), or none when absent or null; anything else throws DecodeError.
std::optional<double> optionalNumberIn(const QJsonObject &object, QLatin1StringView key, double lo, double hi);
// An element of a list that must be an integer within [lo, hi]; `what` names it in the error
// ("years of \"Physics\"").
qint64 intElementIn(const QJsonValue &value, const QString &what, qint64 lo, qint64 hi);

// Optional values: absent or null give none; another type throws DecodeError.
std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key);
std::optional<qint64> optionalInt(const QJsonObject &object, QLatin1StringView key);
std::optional<double> optionalNumber(const QJsonObject &object, QLatin1StringView key);
std::optional<bool> optionalBool(const QJsonObject &object, QLatin1StringView key);
// Type checks of values the client takes nothing from: absent, null or the named type pass.
void checkStringOrNull(const QJsonObject &object, QLatin1StringView key);
void checkIntOrNull(const QJsonObject &object, QLatin1StringView key);
void checkNumberOrNull(const QJsonObject &object, QLatin1StringView key);
void checkBoolOrNull(const QJsonObject &object, QLatin1StringView key);
void checkArrayOrNull(const QJsonObject &object, QLatin1StringView key);

// A copy of the object under key when the value is an object, else none (never throws).
std::optional<QJsonObject> objectOrNone(const QJsonObject &object, QLatin1StringView key);

} // namespace decode
} // namespace tuvek
