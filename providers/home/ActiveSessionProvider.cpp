/*
 * Holds the candidate's unfinished practice session. watch() and invalidate() start a fetch tagged
 * with a new generation, and run publishes its filtered result only if no newer fetch began
 * meanwhile.
 */
#include "providers/home/ActiveSessionProvider.h"

#include "services/practice/PracticeService.h"

#include <QPointer>

namespace tuvek {

ActiveSessionProvider::ActiveSessionProvider(Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_fetch(fetch ? std::move(fetch) : Fetch([] { return PracticeService().currentRaw(); }))
{
}

std::optional<QJsonObject> ActiveSessionProvider::activeSessionOf(const QJsonObject &reply)
{
    const QJsonValue session = reply.value(QLatin1String("session"));
    // "success" must be the JSON value true; 1 or "true" give none.
    if (reply.value(QLatin1String("success")) != QJsonValue(true) || !session.isObject())
        return std::nullopt;
    const QJsonObject object = session.toObject();
    if (object.value(QLatin1String("is_completed")) == QJsonValue(true))
        return std::nullopt;
    return object;
}

void ActiveSessionProvider::watch()
{
    if (m_started)
        return;
    m_started = true;
    run(++m_generation);
}

void ActiveSessionProvider::invalidate()
{
    m_value.reset();
    // Marking the query as started keeps a later watch() from starting a second fetch.
    m_started = true;
    run(++m_generation);
}

QCoro::Task<> ActiveSessionProvider::run(quint64 generation)
{
    QPointer<ActiveSessionProvider> self(this);
    m_loading = true;
    Q_EMIT changed();
    std::optional<QJsonObject> value;
    try {
        const QJsonObject reply = co_await m_fetch();
        value = activeSessionOf(reply);
    } catch (...) {
        // No banner: the candidate is not told about a failed look-up.
    }
    // A reply from an older generation is dropped, so an invalidate() during a fetch wins, and
    // `m_loading` stays true until the newest run ends.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_value = std::move(value);
    self->m_loading = false;
    Q_EMIT self->changed();
}

} // namespace tuvek
