#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace tuvek {

// The handful of settings fixed at build time, plus the development override of the API base
// address. One process-wide value, filled in by the app entry before anything talks to the server.
struct AppSettings {
    QUrl apiBase;
    QString productVersion; // as set in the build, e.g. "1.0.0+1"
    QString supportPhone;
    QString supportBotHandle;
    QUrl supportBotUrl;
    QUrl shareWebUrl;
    QUrl shareDownloadUrl;

    static AppSettings fromBuild();
    static const AppSettings &instance();
    static void setInstance(const AppSettings &settings);

    // The installed version: the product version up to the first "+".
    QString installedVersion() const;

    // Accepts only https:// addresses, or http:// on a loopback host. Returns an empty string when the
    // address is acceptable, otherwise the message to show.
    static QString validateApiBaseOverride(const QString &url);

    // Applies "--api-base URL" from the arguments, else the TUVEK_API_BASE environment variable.
    // Returns an empty string on success, otherwise the message that explains the refusal.
    QString applyOverrides(const QStringList &arguments, const QByteArray &environmentValue);
};

} // namespace tuvek
