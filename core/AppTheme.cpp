#include "core/AppTheme.h"

namespace tuvek {

AppTheme &AppTheme::instance()
{
    static auto *theme = new AppTheme; // process-wide, never freed
    return *theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    AppTheme *theme = &instance();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

} // namespace tuvek
