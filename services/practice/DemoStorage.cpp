/*
 * Reads and writes the guest practice session's key and mode as plain strings in a preferences
 * store, falling back to the process-wide store when none is passed.
 */
#include "services/practice/DemoStorage.h"

#include "core/Preferences.h"

namespace tuvek {

std::optional<QString> DemoStorage::key(Preferences *preferences)
{
    Preferences *store = preferences ? preferences : Preferences::instance();
    return store->getString(QStringLiteral("demo_guest_session_key"));
}

void DemoStorage::save(const QString &key, const QString &mode, Preferences *preferences)
{
    Preferences *store = preferences ? preferences : Preferences::instance();
    store->setString(QStringLiteral("demo_guest_session_key"), key);
    store->setString(QStringLiteral("demo_guest_mode"), mode);
}

} // namespace tuvek
