/*
 * Reads update information with the decode readers, so failures are DecodeError. release_notes
 * absent or null gives the empty text, and force_update needs exactly true.
 */
#include "models/accounts/VersionInfo.h"

#include "models/Decode.h"

namespace tuvek {

using namespace Qt::StringLiterals;

VersionInfo VersionInfo::fromJson(const QJsonObject &object)
{
    VersionInfo info;
    info.latestVersion = decode::requireString(object, "latest_version"_L1);
    // The result is discarded, so only the type check takes effect.
    decode::requireString(object, "min_supported_version"_L1);
    info.downloadUrl = decode::requireString(object, "download_url"_L1);
    info.releaseNotes = decode::optionalString(object, "release_notes"_L1).value_or(QString());
    info.forceUpdate = object.value(QStringLiteral("force_update")) == QJsonValue(true);
    return info;
}

} // namespace tuvek
