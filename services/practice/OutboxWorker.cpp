/*
 * Runs posted jobs one at a time, in posting order, on one thread per instance, and the two
 * statics give separate queues. Counts of posted and finished jobs, guarded by one mutex, let
 * drain wait. Once stop has joined the thread, post runs jobs inline.
 */
#include "services/practice/OutboxWorker.h"

namespace tuvek {

OutboxWorker *OutboxWorker::shared()
{
    static OutboxWorker worker(QStringLiteral("practice-outbox"));
    return &worker;
}

OutboxWorker *OutboxWorker::records()
{
    static OutboxWorker worker(QStringLiteral("practice-records"));
    return &worker;
}

OutboxWorker::OutboxWorker(const QString &name)
{
    setObjectName(name);
    // The thread starts the first time shared() or records() is called.
    start();
}

OutboxWorker::~OutboxWorker()
{
    stop();
}

void OutboxWorker::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    wait();
}

void OutboxWorker::post(Job job)
{
    QMutexLocker lock(&m_mutex);
    ++m_posted;
    if (m_exited) {
        lock.unlock();
        job();
        lock.relock();
        ++m_finished;
        m_done.wakeAll();
        return;
    }
    m_jobs.push_back(std::move(job));
    m_wake.wakeOne();
}

void OutboxWorker::drain()
{
    QMutexLocker lock(&m_mutex);
    // Jobs posted after this point do not extend the wait.
    const quint64 target = m_posted;
    while (m_finished < target)
        m_done.wait(&m_mutex);
}

void OutboxWorker::run()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_jobs.empty() && !m_stopping)
            m_wake.wait(&m_mutex);
        // Reached only when stopping with an empty queue, so every queued job runs before the
        // thread exits.
        if (m_jobs.empty()) {
            m_exited = true; // stopping, and every posted job has run
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job(); // jobs catch their own failures
        lock.relock();
        ++m_finished;
        m_done.wakeAll();
    }
}

} // namespace tuvek
