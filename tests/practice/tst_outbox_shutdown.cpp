// The outbox worker at the end of the program: stopping it runs every job already posted, and jobs posted
// afterwards still run (on the caller's thread) so that nothing handed to the outbox is dropped.
// A program of its own, because the worker is one per process and these tests stop it.

#include "services/practice/OutboxWorker.h"

#include <QMutex>
#include <QTest>

#include <vector>

using namespace tuvek;

class TestOutboxShutdown : public QObject
{
    Q_OBJECT

private slots:
    void stopRunsEveryPostedJobFirst()
    {
        OutboxWorker *worker = OutboxWorker::shared();
        QMutex mutex;
        std::vector<int> ran;
        for (int i = 0; i < 20; ++i)
            worker->post([&, i] {
                QThread::msleep(5);
                QMutexLocker lock(&mutex);
                ran.push_back(i);
            });
        worker->stop();
        QVERIFY(worker->isFinished());
        std::vector<int> expected(20);
        for (int i = 0; i < 20; ++i)
            expected[i] = i;
        QCOMPARE(ran, expected);
    }

    void postAfterStopRunsOnTheCaller()
    {
        OutboxWorker *worker = OutboxWorker::shared();
        QThread *ranOn = nullptr;
        worker->post([&] { ranOn = QThread::currentThread(); });
        QCOMPARE(ranOn, QThread::currentThread());
        worker->drain(); // counts the job as done: returns at once
        worker->stop();  // a second stop is harmless
    }
};

QTEST_GUILESS_MAIN(TestOutboxShutdown)
#include "tst_outbox_shutdown.moc"
