#pragma once

#include <QObject>

#include <QCoroTask>

#include <deque>
#include <functional>

namespace tuvek {

// Runs asynchronous steps strictly one after another, in the order they were appended. A step that
// throws is logged and skipped; the chain goes on. `drained()` completes once every step appended
// before the call has finished, so a reader that waits for it sees all earlier writes.
class WriteChain : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<QCoro::Task<>()>;

    using QObject::QObject;

    void append(Step step);
    QCoro::Task<> drained();

    bool idle() const { return m_finished == m_appended; }

Q_SIGNALS:
    void stepFinished();

private:
    QCoro::Task<> run();

    std::deque<Step> m_steps;
    quint64 m_appended = 0;
    quint64 m_finished = 0;
    bool m_running = false;
};

} // namespace tuvek
