#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <functional>

namespace tuvek {

// The one thread on which the outbox reads and writes the disk. Jobs run strictly in the order they were
// posted, one at a time, so a read posted after a write sees it. The thread lives from first use to the
// end of the process; at the end it finishes every job already posted before it stops.
class OutboxWorker : public QThread
{
    Q_OBJECT
public:
    using Job = std::function<void()>;

    static OutboxWorker *shared();

    void post(Job job);
    // Blocks until every job posted before the call has run. For shutdown and destructors only.
    void drain();

    ~OutboxWorker() override;

protected:
    void run() override;

private:
    OutboxWorker();

    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_done;
    std::deque<Job> m_jobs;
    quint64 m_posted = 0;
    quint64 m_finished = 0;
    bool m_stopping = false;
};

} // namespace tuvek
