/*
 * Reads the stored flag once at construction and writes it back on each change, using the given
 * store or the process-wide one.
 */
#include "providers/practice/PaceCueSetting.h"

#include "core/Preferences.h"

namespace tuvek {

PaceCueSetting *PaceCueSetting::instance()
{
    static PaceCueSetting *setting = new PaceCueSetting();
    return setting;
}

PaceCueSetting::PaceCueSetting(Preferences *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    Preferences *prefs = m_store ? m_store : Preferences::instance();
    // Any value other than "false", a missing one included, counts as on.
    m_enabled = prefs->getString(storeKey) != QStringLiteral("false");
}

void PaceCueSetting::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Memory and signal change before the write, so a throwing store still leaves the new choice
    // in effect.
    Q_EMIT changed();
    Preferences *prefs = m_store ? m_store : Preferences::instance();
    prefs->setString(storeKey, on ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace tuvek
