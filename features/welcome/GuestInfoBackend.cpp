/*
 * Reads the support bot's handle and address from the app settings, and the signup subject list,
 * on every call.
 */
#include "features/welcome/GuestInfoBackend.h"

#include "core/AppSettings.h"
#include "features/auth/SignupBackend.h"

#include <QDesktopServices>

namespace tuvek {

QString GuestInfoBackend::botHandle()
{
    return AppSettings::instance().supportBotHandle;
}

QStringList GuestInfoBackend::subjects()
{
    return SignupBackend::subjects();
}

bool GuestInfoBackend::openTelegramBot()
{
    const QUrl url = AppSettings::instance().supportBotUrl;
    const QString scheme = url.scheme().toLower();
    // The scheme is lowercased before the check, so "HTTPS" passes too; unlike the update dialog's
    // check, no host is required here.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace tuvek
