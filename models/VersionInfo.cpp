/*
 * Reads update information with the json readers. min_supported_version must be text but is not
 * kept, release_notes absent or null gives the empty text, and force_update needs exactly true.
 */
#include "models/VersionInfo.h"

#include "models/JsonDecode.h"

namespace tuvek {

VersionInfo VersionInfo::fromJson(const QJsonObject &object)
{
    VersionInfo info;
    info.latestVersion = json::requireString(object, QStringLiteral("latest_version"));
    // The result is discarded, so only the type check takes effect.
    json::requireString(object, QStringLiteral("min_supported_version"));
    info.downloadUrl = json::requireString(object, QStringLiteral("download_url"));
    info.releaseNotes = json::optionalString(object, QStringLiteral("release_notes")).value_or(QString());
    info.forceUpdate = object.value(QStringLiteral("force_update")) == QJsonValue(true);
    return info;
}

} // namespace tuvek
