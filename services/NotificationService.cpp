/*
 * Provides one process-wide push service object: its setup only logs that push is off, and token
 * registration finishes immediately.
 */
#include "services/NotificationService.h"

#include <QDebug>

namespace tuvek {

NotificationService &NotificationService::instance()
{
    static auto *service = new NotificationService; // process-wide, never freed
    return *service;
}

void NotificationService::init()
{
    qInfo().noquote() << "[Notifications] Push disabled on this platform.";
}

QCoro::Task<> NotificationService::registerToken()
{
    co_return;
}

} // namespace tuvek
