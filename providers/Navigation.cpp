/*
 * Forwards go and push to a single process-wide observer; when none is set, both calls do nothing.
 */
#include "providers/Navigation.h"

namespace tuvek {

namespace {
Navigation::Observer &observer()
{
    static Navigation::Observer o;
    return o;
}
} // namespace

void Navigation::setObserver(Observer o)
{
    observer() = std::move(o);
}

void Navigation::go(const QString &path, const QVariant &extra)
{
    if (observer())
        observer()(QStringLiteral("go"), path, extra);
}

void Navigation::push(const QString &path)
{
    if (observer())
        observer()(QStringLiteral("push"), path, {});
}

} // namespace tuvek
