#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tuvek {

// One practice mode the server offers. `key` is sent as "mode" when a session starts; the engine knows
// "timed", "untimed" (solutions shown) and "untimed_solution" (no solutions shown).
struct PracticeMode {
    QString key;
    QString label;

    // Throws DecodeError when "key" or "label" is missing or not text.
    static PracticeMode fromJson(const QJsonObject &json);
    bool operator==(const PracticeMode &) const = default;
};

// One practice set; `id` is sent as "practice_set_id" when a session starts.
struct PracticeSetMeta {
    qint64 id = 0;
    QString name;

    // Throws DecodeError for a non-integer "id", a missing or non-text "name", a non-text "description".
    static PracticeSetMeta fromJson(const QJsonObject &json);
    bool operator==(const PracticeSetMeta &) const = default;
};

// What the server offers for practice: subjects, years per subject, practice sets and modes, each in
// server order (the years map is keyed by subject name).
struct CatalogMeta {
    QStringList subjects;
    QMap<QString, QList<int>> yearsBySubject;
    QList<PracticeSetMeta> practiceSets;
    QList<PracticeMode> modes;

    // Missing or null top-level keys give empty collections; wrong types throw DecodeError.
    static CatalogMeta fromJson(const QJsonObject &json);
    // The years of a subject; empty when the catalog has none for it.
    QList<int> yearsFor(const QString &subject) const;
    bool operator==(const CatalogMeta &) const = default;
};

} // namespace tuvek
