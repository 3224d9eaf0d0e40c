#pragma once

#include <QJsonObject>
#include <QObject>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tuvek {

// The candidate's unfinished practice session as the server reports it ("activeSessionProvider"): none, or
// a copy of the current-session object when the reply succeeded, its `session` is an object and that
// object's `is_completed` is not true. Every failure gives none. The query lives with its watcher (the
// home screen), starts on the first `watch()` and runs again after `invalidate()`; a reply that arrives
// after an invalidation is dropped.
class ActiveSessionProvider : public QObject
{
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QJsonObject>()>;

    // `fetch` defaults to the current-session request without a guest key.
    explicit ActiveSessionProvider(Fetch fetch = {}, QObject *parent = nullptr);

    // Starts the query unless it has a value or is running.
    void watch();
    // Drops the value and asks again.
    void invalidate();

    bool loading() const { return m_loading; }
    const std::optional<QJsonObject> &value() const { return m_value; }

    // The rule above, on one reply.
    static std::optional<QJsonObject> activeSessionOf(const QJsonObject &reply);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run(quint64 generation);

    Fetch m_fetch;
    bool m_started = false;
    bool m_loading = false;
    quint64 m_generation = 0;
    std::optional<QJsonObject> m_value;
};

} // namespace tuvek
