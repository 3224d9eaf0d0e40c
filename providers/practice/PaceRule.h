#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace tuvek {

// How a timed examination's pace compares with the target: the questions answered against the
// questions the time used allows at the target pace (the session's duration divided by its question
// count; 40 seconds in the 180-question, 120-minute examination).
struct PaceReading {
    enum class Category { OnPace, Behind, Ahead };

    Category category = Category::OnPace;
    int questions = 0; // how many questions behind or ahead; 0 on pace

    // "On pace", "1 question behind", "4 questions behind", "2 ahead"
    QString text() const;
    // What screen readers hear when the category changes: "On pace", "Behind pace", "Ahead of pace"
    QString categoryText() const;
    bool operator==(const PaceReading &) const = default;
};

namespace pace {

// Within this many questions of the target counts as on pace.
inline constexpr double onPaceBand = 2.0;

// The reading for `usedSeconds` of `durationSeconds` with `answered` of `total` questions answered; none
// when the session has no duration or no questions. The time used is counted within 0 … duration and
// the answered questions within 0 … total.
std::optional<PaceReading> reading(qint64 usedSeconds, int answered, int total, qint64 durationSeconds);

} // namespace pace

// The cue beside the timer: the reading follows the examination calmly. It is worked out again only when
// the number of answered questions changes or half a minute has passed since it was last worked out, so
// it never flickers; a change of category (on pace, behind, ahead) is reported separately, for screen
// readers.
class PaceCue
{
public:
    static constexpr std::chrono::seconds refreshEvery{30};

    struct Change {
        bool text = false;     // the shown reading changed
        bool category = false; // its category changed (or it appeared or went away)
    };

    // `now` on a monotonic time line.
    Change update(std::chrono::microseconds now, qint64 usedSeconds, int answered, int total,
                  qint64 durationSeconds);
    // The session changed: the next update starts afresh.
    Change clear();

    const std::optional<PaceReading> &shown() const { return m_shown; }

private:
    Change show(std::optional<PaceReading> reading);

    std::optional<PaceReading> m_shown;
    std::optional<std::chrono::microseconds> m_workedOutAt;
    int m_answered = -1;
    int m_total = -1;
};

} // namespace tuvek
