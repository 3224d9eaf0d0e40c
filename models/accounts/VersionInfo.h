#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace tuvek {

// The server's verdict on the installed version. Immutable value.
struct VersionInfo {
    Q_GADGET
    Q_PROPERTY(QString latestVersion MEMBER latestVersion CONSTANT)
    Q_PROPERTY(QString downloadUrl MEMBER downloadUrl CONSTANT)
    Q_PROPERTY(QString releaseNotes MEMBER releaseNotes CONSTANT)
    Q_PROPERTY(bool forceUpdate MEMBER forceUpdate CONSTANT)

public:
    QString latestVersion;
    QString downloadUrl;
    QString releaseNotes;
    bool forceUpdate = false;

    // Requires `latest_version`, `download_url` and `min_supported_version` as texts (the last is checked,
    // not kept); `release_notes` absent or null gives the empty text; `force_update` is true only for the
    // JSON true. Throws DecodeError otherwise.
    static VersionInfo fromJson(const QJsonObject &object);

    bool operator==(const VersionInfo &) const = default;
};

} // namespace tuvek

Q_DECLARE_METATYPE(tuvek::VersionInfo)
