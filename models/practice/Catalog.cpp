/*
 * Decodes the practice catalog reply into CatalogMeta. CatalogMeta::fromJson reads the subjects
 * first, then the years per subject, then the practice sets and the modes, and it hands each set
 * and mode object to that type's own fromJson. A wrong type anywhere throws DecodeError, so a
 * reply that is bad in one part yields no catalog at all. yearsFor only reads the decoded map and
 * never touches the JSON again.
 */
#include "models/practice/Catalog.h"

#include "models/Decode.h"

#include <QJsonArray>

#include <limits>

namespace tuvek {

using namespace Qt::StringLiterals;

PracticeMode PracticeMode::fromJson(const QJsonObject &json)
{
    return {decode::requireString(json, "key"_L1), decode::requireString(json, "label"_L1)};
}

PracticeSetMeta PracticeSetMeta::fromJson(const QJsonObject &json)
{
    PracticeSetMeta set;
    set.id = decode::requireInt(json, "id"_L1);
    set.name = decode::requireString(json, "name"_L1);
    // The description is type-checked and then dropped, so a non-text description still fails the
    // whole set even though nothing keeps it.
    decode::checkStringOrNull(json, "description"_L1); // validated, not held
    return set;
}

// A list value: absent or null gives an empty array; anything but an array fails.
static QJsonArray listOrEmpty(const QJsonObject &json, QLatin1StringView key)
{
    decode::checkArrayOrNull(json, key);
    // checkArrayOrNull has already thrown on any other type, so toArray here sees either an array
    // or an absent or null value, and it turns the latter into an empty array.
    return json.value(key).toArray();
}

// The error names the list, so a bad element in "modes" is reported apart from one in
// "practice_sets".
static QJsonObject elementObject(const QJsonValue &value, QLatin1StringView list)
{
    if (!value.isObject())
        throw DecodeError(QStringLiteral("elements of \"%1\" must be objects, got %2")
                              .arg(QString(list), decode::typeName(value)));
    return value.toObject();
}

CatalogMeta CatalogMeta::fromJson(const QJsonObject &json)
{
    CatalogMeta meta;
    // An element that textOf gives nothing for is stored as the text "null" instead of being
    // dropped, so the subjects keep their count and order.
    for (const QJsonValue &v : listOrEmpty(json, "subjects"_L1))
        meta.subjects.append(decode::textOf(v).value_or(u"null"_s));

    const QJsonValue years = json.value("years_by_subject"_L1);
    // Absent and null both mean no years; any other non-object value fails.
    if (!years.isUndefined() && !years.isNull()) {
        if (!years.isObject())
            throw DecodeError(QStringLiteral("\"years_by_subject\" must be an object or null, got %1")
                                  .arg(decode::typeName(years)));
        const QJsonObject map = years.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QJsonValue list = it.value();
            if (!list.isArray())
                throw DecodeError(QStringLiteral("years of \"%1\" must be an array, got %2")
                                      .arg(it.key(), decode::typeName(list)));
            QList<int> out;
            for (const QJsonValue &y : list.toArray()) {
                // The integer test runs before the range test, so a fraction or a string fails
                // with the type message, not the range one.
                if (!decode::isInteger(y))
                    throw DecodeError(QStringLiteral("years of \"%1\" must be integers, got %2")
                                          .arg(it.key(), decode::typeName(y)));
                // Held as int: a year beyond its range is refused, never wrapped into another year.
                out.append(int(decode::intElementIn(y, QStringLiteral("years of \"%1\"").arg(it.key()),
                                                    std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max())));
            }
            // A subject whose array is empty still gets an entry, holding an empty list.
            meta.yearsBySubject.insert(it.key(), out);
        }
    }

    for (const QJsonValue &v : listOrEmpty(json, "practice_sets"_L1))
        meta.practiceSets.append(PracticeSetMeta::fromJson(elementObject(v, "practice_sets"_L1)));
    for (const QJsonValue &v : listOrEmpty(json, "modes"_L1))
        meta.modes.append(PracticeMode::fromJson(elementObject(v, "modes"_L1)));
    return meta;
}

QList<int> CatalogMeta::yearsFor(const QString &subject) const
{
    // QMap::value gives an empty list for an unknown subject, so a caller cannot tell an unknown
    // subject from one listed with no years.
    return yearsBySubject.value(subject);
}

} // namespace tuvek
