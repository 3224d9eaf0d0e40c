#pragma once

#include "models/results/PastResult.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tuvek {

// An app-wide query of the candidate's finished sessions: idle, loading, data or error. The list screen and
// the detail screens each have one (`forList`, `forDetail`), fetched the first time such a screen is shown
// and then kept. Both are dropped when the candidate signs out (so the next candidate on the same computer
// never sees them), when another candidate signs in, and when a practice session finishes (so the new
// session appears); a screen that sees its query idle again loads it afresh.
class PastResultsQuery : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Loading, Data, Error };
    Q_ENUM(State)

    using Producer = std::function<QCoro::Task<QList<PastResult>>()>;

    static PastResultsQuery *forList();
    static PastResultsQuery *forDetail();
    // Drops the outcome of both (and ignores any reply still on its way).
    static void invalidateAll();

    // `producer` defaults to a fresh ResultsService's list().
    explicit PastResultsQuery(Producer producer = {}, QObject *parent = nullptr);

    // Fetches when idle; otherwise does nothing.
    void load();
    // Fetches anew unless a fetch is running (the "Try again" of an error).
    void reload();
    // Back to idle; a running fetch's outcome is dropped.
    void invalidate();

    State state() const { return m_state; }
    const QList<PastResult> &data() const { return m_data; }
    QString errorText() const { return m_errorText; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run();
    static void ensureHooks();

    Producer m_producer;
    State m_state = State::Idle;
    QList<PastResult> m_data;
    QString m_errorText;
    int m_generation = 0;
};

} // namespace tuvek
