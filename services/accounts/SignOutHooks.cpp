#include "services/accounts/SignOutHooks.h"

#include <QList>
#include <QPair>

namespace tuvek {

namespace {
QList<QPair<QString, SignOutHooks::Step>> &steps()
{
    static QList<QPair<QString, SignOutHooks::Step>> list;
    return list;
}
} // namespace

void SignOutHooks::add(const QString &name, Step step)
{
    for (auto &entry : steps()) {
        if (entry.first == name) {
            entry.second = std::move(step);
            return;
        }
    }
    steps().append({name, std::move(step)});
}

void SignOutHooks::remove(const QString &name)
{
    steps().removeIf([&](const auto &entry) { return entry.first == name; });
}

void SignOutHooks::runAll()
{
    const auto current = steps(); // a step may register or remove others
    for (const auto &entry : current)
        entry.second();
}

} // namespace tuvek
