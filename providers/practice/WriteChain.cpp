/*
 * Runs asynchronous write steps one at a time in append order, with a single run loop at a time.
 * drained lets a reader wait until every earlier step has finished.
 */
#include "providers/practice/WriteChain.h"

#include <QDebug>
#include <QPointer>

#include "core/SignalWait.h"

#include <exception>

namespace tuvek {

void WriteChain::append(Step step)
{
    m_steps.push_back(std::move(step));
    ++m_appended;
    if (!m_running)
        run();
}

QCoro::Task<> WriteChain::drained()
{
    // Steps appended after this call do not lengthen the wait; it also ends if the chain is
    // destroyed.
    const quint64 target = m_appended;
    QPointer<WriteChain> self(this);
    while (self && self->m_finished < target)
        co_await signalOnce(self.data(), &WriteChain::stepFinished);
}

QCoro::Task<> WriteChain::run()
{
    m_running = true;
    QPointer<WriteChain> self(this);
    while (!m_steps.empty()) {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        try {
            co_await step();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[Practice] An outbox write failed:" << e.what();
        } catch (...) {
            qWarning().noquote() << "[Practice] An outbox write failed.";
        }
        // Both the step and the stepFinished handlers may destroy the chain, so `self` is checked
        // before each member is touched again.
        if (!self)
            co_return;
        ++m_finished;
        Q_EMIT stepFinished();
        if (!self)
            co_return;
    }
    m_running = false;
}

} // namespace tuvek
