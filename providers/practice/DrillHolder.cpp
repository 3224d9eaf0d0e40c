/*
 * Keeps the single drill in memory and mirrors it into PracticeRecords. load reads the kept drill
 * once, startFromReview and replace install a new one, and the step methods change it through
 * stepped, which saves or removes the record and emits changed. m_generation is raised by every
 * new drill, so a read that was started earlier and answers later cannot overwrite it.
 */
#include "providers/practice/DrillHolder.h"

#include "providers/practice/ReviewMatch.h"
#include "services/practice/PracticeRecords.h"

#include <QPointer>

namespace tuvek {

DrillHolder *DrillHolder::instance()
{
    static DrillHolder *holder = new DrillHolder();
    return holder;
}

DrillHolder::DrillHolder(PracticeRecords *records, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_records(records ? records : PracticeRecords::instance())
    , m_clock(clock ? clock : Clock::system())
{
}

void DrillHolder::load()
{
    // m_loading stops a second read while the first callback is still pending.
    if (m_loaded || m_loading)
        return;
    m_loading = true;
    const int generation = m_generation;
    m_records->loadDrill(this, [this, generation](std::optional<Drill> drill) {
        m_loading = false;
        m_loaded = true;
        // Example: load starts at generation 0, startFromReview raises it to 1 before the records
        // answer; the callback sees 0 ≠ 1 and keeps the new drill, but still marks loading done
        // and signals.
        if (generation == m_generation && !m_drill)
            m_drill = std::move(drill);
        Q_EMIT changed();
    });
}

int DrillHolder::remainingFor(qint64 owner) const
{
    // 0 for another owner, a finished drill or no drill.
    return m_drill && m_drill->owner() == owner && !m_drill->finished() ? m_drill->remaining() : 0;
}

void DrillHolder::startFromReview(QJsonObject review, QString sessionId, qint64 owner, QObject *context,
                                  std::function<void(bool)> done)
{
    // If `context` is destroyed before the records answer, `done` is skipped; the drill is still
    // started.
    QPointer<QObject> caller(context);
    m_records->loadKept(sessionId, this,
                        [this, review, sessionId, owner, caller, done](std::optional<KeptSession> kept) {
                            QList<DrillItem> items = reviewmatch::drillItems(review, kept);
                            // An empty match starts nothing and leaves any earlier drill in place.
                            const bool started = !items.isEmpty();
                            if (started) {
                                // Raised before the drill is set, so a pending load callback sees
                                // a different generation.
                                ++m_generation;
                                m_loaded = true;
                                m_drill = Drill::start(std::move(items), owner, sessionId, m_clock->now());
                                m_records->saveDrill(*m_drill);
                                Q_EMIT changed();
                            }
                            if (caller)
                                done(started);
                        });
}

void DrillHolder::replace(std::optional<Drill> drill)
{
    ++m_generation;
    m_loaded = true;
    m_drill = std::move(drill);
    // A finished drill is removed from the records but kept in memory; an empty one removes the
    // record too.
    if (m_drill && !m_drill->finished())
        m_records->saveDrill(*m_drill);
    else
        m_records->removeDrill();
    Q_EMIT changed();
}

bool DrillHolder::stepped(bool changedSomething)
{
    // The Drill step reports whether it changed anything; when not, nothing is saved or signalled.
    if (!changedSomething)
        return false;
    if (m_drill->finished())
        m_records->removeDrill();
    else
        m_records->saveDrill(*m_drill);
    Q_EMIT changed();
    return true;
}

bool DrillHolder::answer(const QString &letter)
{
    // The m_drill check short-circuits, so stepped, which dereferences the drill, only runs when
    // there is one.
    return m_drill && stepped(m_drill->answer(letter));
}

bool DrillHolder::grade(bool gotIt)
{
    return m_drill && stepped(m_drill->grade(gotIt));
}

bool DrillHolder::next()
{
    return m_drill && stepped(m_drill->next());
}

bool DrillHolder::previous()
{
    return m_drill && stepped(m_drill->previous());
}

} // namespace tuvek
