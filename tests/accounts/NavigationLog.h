#pragma once

#include <QMetaObject>
#include <QStringList>

namespace tuvek::test {

// Records the router's navigations from its creation on, as "go /home", "push /signup", "pop /login" (the
// operation and the location after it). Starts from a stack holding only "/splash".
class NavigationLog
{
public:
    NavigationLog();
    ~NavigationLog();
    QStringList entries;

private:
    QMetaObject::Connection m_connection;
};

} // namespace tuvek::test
