#pragma once

#include <QString>

#include <optional>

namespace tuvek {

class Preferences;

// The guest (demo) practice session's key, kept in a preferences store (the process-wide one when none
// is given). `save` throws PreferencesException when the store cannot be written.
struct DemoStorage {
    static std::optional<QString> key(Preferences *preferences = nullptr);  // "demo_guest_session_key"
    static void save(const QString &key, const QString &mode,
                     Preferences *preferences = nullptr);  // then "demo_guest_mode"
};

} // namespace tuvek
