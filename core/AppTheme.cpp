/*
 * Hands QML the one process-wide theme object, created on first use and never deleted.
 */
#include "core/AppTheme.h"

#include "core/QmlSingleton.h"

namespace tuvek {

AppTheme &AppTheme::instance()
{
    static auto *theme = new AppTheme; // process-wide, never freed
    return *theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    return sharedWithQml(instance());
}

} // namespace tuvek
