#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

// Prints "FIRST_FRAME <peak resident KiB>" when `window` has shown its first frame, then ends the
// program. Shared by both programs of the start-up benchmark so they are measured the same way.
inline void reportFirstFrame(QQuickWindow *window)
{
    auto once = std::make_shared<bool>(false);
    auto report = [once] {
        if (*once)
            return;
        *once = true;
        long peakKiB = 0;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peakKiB = line.mid(6).trimmed().split(' ').first().toLong();
        }
        std::printf("FIRST_FRAME %ld\n", peakKiB);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, report);
    QObject::connect(window, &QQuickWindow::afterRendering, window, report, Qt::QueuedConnection);
}
