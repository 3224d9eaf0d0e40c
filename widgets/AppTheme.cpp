#include "widgets/AppTheme.h"

#include "shell/QmlSingleton.h"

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
