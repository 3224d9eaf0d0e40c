#pragma once

#include "models/results/PastResult.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvek {

// The subject the candidate did worst in lately: over the last three finished sessions (most recent by
// date; undated ones count as oldest), the lowest average score among the subjects they attempted
// (total above 0). Ties go to the subject met first in the most recent session.
struct WeakestSubject {
    static constexpr int sessionsLooked = 3;

    QString subject;
    double averageScore = 0.0; // out of 100
    int sessions = 0;          // how many of those sessions attempted it
    int looked = 0;            // how many sessions were looked at (at most three)

    static std::optional<WeakestSubject> of(const QList<PastResult> &history);
    // "Average 38% in your last 3 results", "38% in your last result", "Average 38% in 2 of your last 3
    // results"
    QString detail() const;
    bool operator==(const WeakestSubject &) const = default;
};

} // namespace tuvek
