#pragma once

#include "core/Clock.h"
#include "models/practice/Drill.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tuvek {

class PracticeRecords;

// The candidate's drill of missed questions: at most one at a time, kept in the practice records after
// every step so that it can be resumed after a restart. It works without the network and sends nothing to
// the service. A drill belongs to the candidate who started it (`owner`: their id, 0 for a guest); a
// finished drill is removed from the records (it stays in memory until another one starts).
class DrillHolder : public QObject
{
    Q_OBJECT
public:
    // The app-wide drill over the process-wide records.
    static DrillHolder *instance();
    // `records` and `clock` default to the process-wide ones.
    explicit DrillHolder(PracticeRecords *records = nullptr, Clock *clock = nullptr, QObject *parent = nullptr);

    // Reads the kept drill the first time; later calls do nothing. `changed` follows.
    void load();
    bool loaded() const { return m_loaded; }
    const std::optional<Drill> &drill() const { return m_drill; }
    // Questions left in the unfinished drill of `owner`; 0 when they have none.
    int remainingFor(qint64 owner) const;

    // Makes a drill of the review's items, matched against the session's kept questions (read from the
    // records first), in place of any earlier drill. `done(started)` runs in `context`; false when the
    // review has nothing to practise.
    void startFromReview(QJsonObject review, QString sessionId, qint64 owner, QObject *context,
                         std::function<void(bool)> done);

    // Makes `drill` the drill (kept in the records; none removes it). For tests and the screenshot tour.
    void replace(std::optional<Drill> drill);

    // The drill's steps (Drill's rules); each change is kept and signalled. False when nothing changed.
    bool answer(const QString &letter);
    bool grade(bool gotIt);
    bool next();
    bool previous();

Q_SIGNALS:
    void changed();

private:
    bool stepped(bool changedSomething);

    PracticeRecords *m_records;
    Clock *m_clock;
    std::optional<Drill> m_drill;
    bool m_loaded = false;
    bool m_loading = false;
    int m_generation = 0; // raised by every new drill: a late read never replaces it
};

} // namespace tuvek
