// Writes the preferences file over and over until it is killed.
#include "PrefsPayload.h"
#include "core/Preferences.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Without both a preferences path and a starting number the program exits with 2 before
    // touching any file.
    if (argc < 3)
        return 2;
    tuvek::Preferences prefs(QString::fromLocal8Bit(argv[1]));
    int n = QString::fromLocal8Bit(argv[2]).toInt();
    // Flushed at once so whoever reads stdout sees "ready" before the first write, not when the
    // buffer fills.
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        ++n;
        // Each pass writes the self-checking payload for n, then n itself under "counter".
        prefs.setString(QStringLiteral("value"), prefs_payload::make(n));
        prefs.setString(QStringLiteral("counter"), QString::number(n));
    }
}
