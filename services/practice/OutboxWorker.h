#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <functional>

namespace tuvek {

// The one thread on which the outbox reads and writes the disk. Jobs run strictly in the order they were
// posted, one at a time, so a read posted after a write sees it. The thread lives from first use until
// stop() (the program calls it when its event loop ends) or the end of the process; either way it finishes
// every job already posted before it stops. Jobs posted after it has stopped run on the caller's thread.
class OutboxWorker : public QThread
{
    Q_OBJECT
public:
    using Job = std::function<void()>;

    static OutboxWorker *shared();
    // A second worker of the same kind for the practice records kept beside sessions (PracticeRecords),
    // so that their writes never queue before an answer's.
    static OutboxWorker *records();

    void post(Job job);
    // Blocks until every job posted before the call has run. For shutdown and destructors only.
    void drain();
    // Runs every job already posted, then ends the thread. Must be called while the process can still run
    // threads: on Windows, threads are gone by the time static objects are destroyed, so a worker left
    // running would make the end of the process wait forever for jobs that can no longer run.
    void stop();

    ~OutboxWorker() override;

protected:
    void run() override;

private:
    explicit OutboxWorker(const QString &name);

    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_done;
    std::deque<Job> m_jobs;
    quint64 m_posted = 0;
    quint64 m_finished = 0;
    bool m_stopping = false;
    bool m_exited = false; // the thread has left run(): posts run on the caller's thread
};

} // namespace tuvek
