#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace tuvek {

// The navigation that the sign-in reactions and the account screens' backends perform, in one place over
// the app's router.
class Navigation
{
public:
    // Replaces the whole stack (and closes any open dialog) by the screen of `path`.
    static void go(const QString &path, const QVariant &extra = {});
    // Stacks the screen of `path` on top of the current one.
    static void push(const QString &path);

    // Tests may observe navigations instead of driving a router: ("go" | "push", path, extra).
    using Observer = std::function<void(const QString &operation, const QString &path, const QVariant &extra)>;
    static void setObserver(Observer observer);
};

} // namespace tuvek
