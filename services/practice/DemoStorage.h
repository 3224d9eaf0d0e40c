#pragma once

#include <QString>

#include <optional>

namespace tuvek {

// The guest (demo) practice session's key, kept in the preferences store.
struct DemoStorage {
    static std::optional<QString> key();             // "demo_guest_session_key"
    static void save(const QString &key, const QString &mode); // then "demo_guest_mode"
};

} // namespace tuvek
