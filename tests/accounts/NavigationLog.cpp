/*
 * Resets the router to "/splash", then for the object's lifetime appends each stack change to
 * entries as the operation's name and the resulting location; the destructor disconnects.
 */
#include "NavigationLog.h"

#include "shell/AppRouter.h"

namespace tuvek::test {

NavigationLog::NavigationLog()
{
    appRouter().go(QStringLiteral("/splash"));
    m_connection = QObject::connect(&appRouter(), &AppRouter::stackChanged, [this](AppRouter::Operation op) {
        static const char *names[] = {"go", "push", "pop", "replace"};
        entries << QStringLiteral("%1 %2").arg(QLatin1String(names[op]), appRouter().location());
    });
}

NavigationLog::~NavigationLog()
{
    QObject::disconnect(m_connection);
}

} // namespace tuvek::test
