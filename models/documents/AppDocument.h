#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tuvek {

// One study document of the service's library.
struct AppDocument {
    QString filename;          // also the document's name towards the server
    QString fileSizeFormatted; // "" when the server sends none
    bool isSyllabus = false;

    // `filename` must be a text; `file_size` an integer or null (not kept); `file_size_formatted` a text
    // or null; `is_syllabus` counts only when exactly true. Throws DecodeError.
    static AppDocument fromJson(const QJsonObject &object);
    // The reply's `documents`: a list of objects, order kept. Throws DecodeError.
    static QList<AppDocument> listFromJson(const QJsonObject &reply);
};

} // namespace tuvek
