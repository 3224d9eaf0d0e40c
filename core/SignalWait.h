#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>

namespace tuvek {

// `co_await signalOnce(sender, &Sender::signal)` waits for the next emission of a signal without
// arguments. The waiting coroutine is resumed once, from the event loop (never inside the emission, so
// the sender may be destroyed by what follows). When the sender is gone first, the wait never ends:
// callers keep a QPointer to their owner and check it after the wait.
template<typename Sender, typename Signal>
class SignalOnce
{
public:
    SignalOnce(Sender *sender, Signal signal)
        : m_sender(sender)
        , m_signal(signal)
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        if (!m_sender)
            return; // never resumed: the sender no longer exists
        QObject::connect(m_sender.data(), m_signal, m_sender.data(), [waiting] { waiting.resume(); },
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}

private:
    QPointer<Sender> m_sender;
    Signal m_signal;
};

template<typename Sender, typename Signal>
SignalOnce<Sender, Signal> signalOnce(Sender *sender, Signal signal)
{
    return SignalOnce<Sender, Signal>(sender, signal);
}

} // namespace tuvek
