/*
 * Hands a checked download address to the system's URL handler.
 */
#include "features/update/ForceUpdateBackend.h"

#include <QDesktopServices>
#include <QUrl>

namespace tuvek {

bool ForceUpdateBackend::openDownload(const QString &address)
{
    // Trimming first keeps surrounding whitespace from failing the strict parse.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace tuvek
