/*
 * Creates the notification service and the app router as soon as the root exists, by calling their
 * accessors; the window itself is not used.
 */
#include "core/shell/RootSetup.h"

#include "core/shell/AppRouter.h"
#include "services/NotificationService.h"

namespace tuvek {

void setUpRoot(QQuickWindow *root)
{
    Q_UNUSED(root);
    NotificationService::instance();
    appRouter();
}

} // namespace tuvek
