/*
 * Decodes the document library reply: listFromJson walks the `documents` list and hands each
 * object to fromJson, keeping the order. The first bad element aborts the whole list.
 */
#include "models/documents/AppDocument.h"

#include "models/Decode.h"

namespace tuvek {

using namespace Qt::StringLiterals;

AppDocument AppDocument::fromJson(const QJsonObject &object)
{
    AppDocument document;
    document.filename = decode::requireString(object, "filename"_L1);
    // The size is validated as an integer or null, but nothing is kept from it.
    decode::checkIntOrNull(object, "file_size"_L1);
    document.fileSizeFormatted = decode::optionalString(object, "file_size_formatted"_L1).value_or(QString());
    document.isSyllabus = object.value("is_syllabus"_L1) == QJsonValue(true);
    return document;
}

QList<AppDocument> AppDocument::listFromJson(const QJsonObject &reply)
{
    QList<AppDocument> documents;
    for (const QJsonValue &value : decode::requireArray(reply, "documents"_L1)) {
        // Each element is tested before fromJson, so a non-object element is reported by its type
        // instead of being read as an object.
        if (!value.isObject())
            throw DecodeError(u"documents: expected object, got %1"_s.arg(decode::typeName(value)));
        documents.append(fromJson(value.toObject()));
    }
    return documents;
}

} // namespace tuvek
