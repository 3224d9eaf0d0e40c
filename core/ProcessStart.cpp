#include "core/ProcessStart.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <time.h>
#include <unistd.h>
#endif

namespace tuvek {

namespace {
std::optional<std::chrono::microseconds> plausible(std::chrono::microseconds ago)
{
    // A start in the future, or one more than an hour ago for a program asking within its first seconds,
    // means the figure is not what it seems.
    if (ago < std::chrono::microseconds(0) || ago > std::chrono::hours(1))
        return std::nullopt;
    return ago;
}
} // namespace

std::optional<std::chrono::microseconds> timeSinceProcessStart()
{
#if defined(Q_OS_WIN)
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return std::nullopt;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME &t) { // 100 ns steps
        return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return plausible(std::chrono::microseconds((ticks(now) - ticks(created)) / 10));
#elif defined(Q_OS_LINUX)
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name (field 2) is in parentheses and may hold spaces: count fields after its end.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22, the start time in clock ticks since boot, is the 20th after the name.
    bool ok = false;
    const qulonglong startTicks = fields.value(19).toULongLong(&ok);
    const long hz = sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (!ok || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return std::nullopt;
    const long long nowUs = static_cast<long long>(boot.tv_sec) * 1000000 + boot.tv_nsec / 1000;
    const long long startUs = static_cast<long long>(startTicks) * 1000000 / hz;
    return plausible(std::chrono::microseconds(nowUs - startUs));
#else
    return std::nullopt;
#endif
}

} // namespace tuvek
