#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

inline long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Prints "FIRST_FRAME <peak resident KiB>" when `window` has shown its first frame. With
// `readyProperty`, it then waits until that boolean property of the window is true and prints
// "READY <peak resident KiB>". Then it ends the program. Shared by both programs of the start-up
// benchmark so they are measured the same way.
inline void reportFirstFrame(QQuickWindow *window, const char *readyProperty = nullptr)
{
    auto finish = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); };
    auto once = std::make_shared<bool>(false);
    auto report = [once, window, readyProperty, finish] {
        if (*once)
            return;
        *once = true;
        std::printf("FIRST_FRAME %ld\n", peakResidentKiB());
        std::fflush(stdout);
        if (!readyProperty) {
            finish();
            return;
        }
        auto *poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, window, [window, readyProperty, finish, poll] {
            if (!window->property(readyProperty).toBool())
                return;
            poll->stop();
            std::printf("READY %ld\n", peakResidentKiB());
            std::fflush(stdout);
            finish();
        });
        poll->start(1);
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, report);
    QObject::connect(window, &QQuickWindow::afterRendering, window, report, Qt::QueuedConnection);
}
