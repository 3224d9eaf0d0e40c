/*
 * Keeps one process-wide AppSettings, built from build-time macros on first use and replaceable as
 * a whole. applyOverrides picks an API base address from the arguments or the environment value
 * and checks it with validateApiBaseOverride. It stores the address, trailing slashes removed,
 * only when accepted; a refusal leaves apiBase unchanged.
 */
#include "core/AppSettings.h"

#include "BuildSettings.h"

#include <QHostAddress>

namespace tuvek {

namespace {
AppSettings &current()
{
    // Built on the first call. setInstance assigns into this same object, so references returned
    // by instance() see the new values.
    static AppSettings settings = AppSettings::fromBuild();
    return settings;
}
} // namespace

AppSettings AppSettings::fromBuild()
{
    AppSettings s;
    s.apiBase = QUrl(QStringLiteral(TUVEK_API_BASE));
    s.productVersion = QStringLiteral(TUVEK_PRODUCT_VERSION);
    s.supportPhone = QStringLiteral(TUVEK_SUPPORT_PHONE);
    s.supportBotHandle = QStringLiteral(TUVEK_SUPPORT_BOT_HANDLE);
    s.supportBotUrl = QUrl(QStringLiteral(TUVEK_SUPPORT_BOT_URL));
    s.shareWebUrl = QUrl(QStringLiteral(TUVEK_SHARE_WEB_URL));
    s.shareDownloadUrl = QUrl(QStringLiteral(TUVEK_SHARE_DOWNLOAD_URL));
    return s;
}

const AppSettings &AppSettings::instance()
{
    return current();
}

void AppSettings::setInstance(const AppSettings &settings)
{
    current() = settings;
}

QString AppSettings::installedVersion() const
{
    const auto plus = productVersion.indexOf(QLatin1Char('+'));
    // "1.0.0+1" gives "1.0.0"; without a "+" the whole version is returned.
    return plus < 0 ? productVersion : productVersion.left(plus);
}

QString AppSettings::validateApiBaseOverride(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("Refusing API base address \"%1\": not a valid address.").arg(text);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http")) {
        const QString host = url.host();
        QHostAddress address;
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || (address.setAddress(host) && address.isLoopback()))
            return {};
        return QStringLiteral("Refusing API base address \"%1\": plain http is allowed only on a loopback "
                              "address (127.0.0.1, ::1 or localhost).")
            .arg(text);
    }
    return QStringLiteral("Refusing API base address \"%1\": only https:// addresses are allowed.").arg(text);
}

QString AppSettings::applyOverrides(const QStringList &arguments, const QByteArray &environmentValue)
{
    QString value;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // Only the first --api-base form counts. "--api-base=" with nothing after it leaves the
        // value empty, so the environment value is used instead.
        if (a == QLatin1String("--api-base")) {
            if (i + 1 >= arguments.size())
                return QStringLiteral("--api-base needs an address.");
            value = arguments.at(i + 1);
            break;
        }
        if (a.startsWith(QLatin1String("--api-base="))) {
            // 11 is the length of "--api-base=".
            value = a.mid(11);
            break;
        }
    }
    if (value.isEmpty() && !environmentValue.isEmpty())
        value = QString::fromUtf8(environmentValue);
    if (value.isEmpty())
        return {};
    const QString refusal = validateApiBaseOverride(value);
    if (!refusal.isEmpty())
        return refusal;
    QUrl url(value);
    // Paths are appended to the origin, so keep no trailing slash.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    apiBase = url;
    return {};
}

} // namespace tuvek
