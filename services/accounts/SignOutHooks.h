#pragma once

#include <QString>

#include <functional>

namespace tuvek {

// Steps that run whenever the candidate's sign-in is removed from this device: after the stored tokens and
// cached candidate are deleted by a log-out or by clearing the local sign-in, and before the signed-out state
// is published. Areas that keep per-candidate markers outside the encrypted store register a step here once
// (for example the message inbox forgetting its last-seen marker). A step that throws makes the sign-out fail.
class SignOutHooks
{
public:
    using Step = std::function<void()>;

    // Registers `step` under `name`; registering the same name again replaces the earlier step.
    static void add(const QString &name, Step step);
    static void remove(const QString &name);
    // Runs every step in registration order.
    static void runAll();
};

} // namespace tuvek
