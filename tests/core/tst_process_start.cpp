#include "core/ProcessStart.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

// The program's start as the system reports it: behind now, and moving on with the clock.
class ProcessStartTest : public QObject
{
    Q_OBJECT
private slots:
    void startIsBehindAndMovesWithTheClock()
    {
#if !defined(Q_OS_LINUX) && !defined(Q_OS_WIN)
        QSKIP("the system does not say when a process started");
#endif
        const auto first = tuvek::timeSinceProcessStart();
        QVERIFY(first.has_value());
        // This test program has only just started.
        QVERIFY2(*first >= 0us && *first < 30s, qPrintable(QString::number(first->count())));
        QElapsedTimer clock;
        clock.start();
        QTest::qSleep(300);
        const auto second = tuvek::timeSinceProcessStart();
        QVERIFY(second.has_value());
        const auto moved = std::chrono::duration_cast<std::chrono::milliseconds>(*second - *first).count();
        // The system counts in steps of up to 10 ms.
        QVERIFY2(moved >= clock.elapsed() - 25 && moved <= clock.elapsed() + 25,
                 qPrintable(QStringLiteral("moved %1 ms in %2 ms").arg(moved).arg(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(ProcessStartTest)
#include "tst_process_start.moc"
