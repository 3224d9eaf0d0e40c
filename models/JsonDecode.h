#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tuvek {

// A reply or stored record whose values have the wrong type. Distinct from ApiException: the server was
// reached, but what it sent cannot be read as the expected record.
class TypeError : public std::runtime_error
{
public:
    explicit TypeError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

namespace json {

// Each throws TypeError naming the key when the value is absent or of another type.
QString requireString(const QJsonObject &object, const QString &key);
// An integral JSON number within the range of int.
int requireInt(const QJsonObject &object, const QString &key);
QJsonObject requireObject(const QJsonObject &object, const QString &key);
QJsonArray requireArray(const QJsonObject &object, const QString &key);
// Text or null/absent (the empty optional); any other type throws.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
// The text form of any JSON value: texts unchanged, integral numbers in decimal, other numbers in their
// shortest form, booleans and null as words, arrays and objects as compact JSON.
QString textForm(const QJsonValue &value);

} // namespace json
} // namespace tuvek
