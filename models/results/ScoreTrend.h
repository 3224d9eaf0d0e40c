#pragma once

#include "models/results/PastResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvek {

// The history's scores in time order, for the trend chart: the total out of 400 of every listed session
// and, per subject, its score out of 100 in the sessions that attempted it.
struct ScoreTrend {
    struct SubjectLine {
        QString subject;
        // One entry per session, in the order of `totals`; none where the session did not attempt it.
        QList<std::optional<double>> scores;
    };

    QList<double> totals;
    QStringList dates;           // the short date of each session ("—" when it has none)
    QList<SubjectLine> subjects; // in order of first appearance

    // Oldest first: sessions are ordered by their date (end, else start); undated ones keep their place
    // relative to each other and count as oldest. The server lists the most recent first.
    static ScoreTrend of(const QList<PastResult> &sessions);

    // "Last 5: 212, 230, 245, 251, 268; best 268" (at most the last five; empty text for no sessions).
    QString summary() const;
};

} // namespace tuvek
