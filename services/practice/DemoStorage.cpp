#include "services/practice/DemoStorage.h"

#include "core/Preferences.h"

namespace tuvek {

std::optional<QString> DemoStorage::key()
{
    return Preferences::instance()->getString(QStringLiteral("demo_guest_session_key"));
}

void DemoStorage::save(const QString &key, const QString &mode)
{
    Preferences::instance()->setString(QStringLiteral("demo_guest_session_key"), key);
    Preferences::instance()->setString(QStringLiteral("demo_guest_mode"), mode);
}

} // namespace tuvek
