/*
 * Keeps two lazily created app-wide queries of past results, one for the list screen and one for
 * the detail screens. Each moves through idle, loading, data or error and emits changed on each
 * move. A generation counter ties each running fetch to the state it started from: invalidate
 * bumps it, so a reply arriving afterwards is dropped. ensureHooks wires sign-out, sign-in of a
 * different candidate and a finished session to invalidateAll, once for the whole process.
 */
#include "providers/results/PastResultsQuery.h"

#include "providers/ErrorText.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/results/FinishedSession.h"
#include "services/accounts/SignOutHooks.h"
#include "services/results/ResultsService.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {
// Created on first request and never deleted, with no parent.
PastResultsQuery *s_list = nullptr;
PastResultsQuery *s_detail = nullptr;
} // namespace

void PastResultsQuery::ensureHooks()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SignOutHooks::add(u"past_results"_s, [] { invalidateAll(); });
    // A page still shown at sign-out may fetch again before it closes, without a sign-in; whatever it
    // got is dropped again when a candidate signs in.
    auto *auth = AuthNotifier::instance();
    auto lastCandidate = std::make_shared<std::optional<qint64>>();
    if (auth->state().user())
        *lastCandidate = auth->state().user()->id;
    QObject::connect(auth, &AuthNotifier::stateChanged, QCoreApplication::instance(),
                     [lastCandidate](const AuthState &state) {
                         const std::optional<qint64> now = state.user() ? std::optional<qint64>(state.user()->id)
                                                                        : std::nullopt;
                         // Any sign-in after a sign-out invalidates, since `lastCandidate` is then
                         // empty: A signs out (sign-out hook), A or B signs back in, and both
                         // queries drop their data again.
                         if (now && now != *lastCandidate)
                             invalidateAll();
                         *lastCandidate = now;
                     });
    // The guard object lives as long as the application; the call-back is dropped with it.
    finishedsession::whenFinished(QCoreApplication::instance(), [] { invalidateAll(); });
}

PastResultsQuery *PastResultsQuery::forList()
{
    if (!s_list) {
        s_list = new PastResultsQuery();
        ensureHooks();
    }
    return s_list;
}

PastResultsQuery *PastResultsQuery::forDetail()
{
    if (!s_detail) {
        s_detail = new PastResultsQuery();
        ensureHooks();
    }
    return s_detail;
}

void PastResultsQuery::invalidateAll()
{
    for (PastResultsQuery *q : {s_list, s_detail}) {
        if (q)
            q->invalidate();
    }
}

PastResultsQuery::PastResultsQuery(Producer producer, QObject *parent)
    : QObject(parent)
    , m_producer(producer ? std::move(producer) : Producer([]() -> QCoro::Task<QList<PastResult>> {
          ResultsService service;
          co_return co_await service.list();
      }))
{
}

void PastResultsQuery::load()
{
    // Loading, data and error all leave the query as it is; only invalidate brings it back to
    // idle.
    if (m_state == State::Idle)
        run();
}

void PastResultsQuery::reload()
{
    if (m_state != State::Loading)
        run();
}

void PastResultsQuery::invalidate()
{
    ++m_generation;
    // changed is emitted only when the state actually moves, so invalidating an idle query stays
    // silent.
    const bool wasIdle = m_state == State::Idle;
    m_state = State::Idle;
    m_data.clear();
    m_errorText.clear();
    if (!wasIdle)
        Q_EMIT changed();
}

QCoro::Task<> PastResultsQuery::run()
{
    // The bump also drops the outcome of any fetch already running when reload starts a new one.
    const int generation = ++m_generation;
    m_state = State::Loading;
    m_errorText.clear();
    Q_EMIT changed();

    QPointer<PastResultsQuery> self(this);
    std::optional<QList<PastResult>> data;
    QString errorText;
    try {
        data = co_await m_producer();
    } catch (...) {
        errorText = errorTextOf(std::current_exception(), u"Unknown error"_s);
    }
    // A query destroyed or invalidated while the fetch was awaited keeps its newer state.
    if (!self || generation != m_generation)
        co_return;
    if (data) {
        m_data = std::move(*data);
        m_state = State::Data;
    } else {
        m_data.clear();
        m_errorText = errorText;
        m_state = State::Error;
    }
    Q_EMIT changed();
}

} // namespace tuvek
