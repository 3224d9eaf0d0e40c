#pragma once

#include "models/practice/PracticeWire.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tuvek {

// One question of a drill: a review item with, when it could be matched to a kept pack question, that
// question's real options. Without options it is a card: the question, then the correct answer and the
// explanation on request, graded by the candidate.
struct DrillItem {
    QString subject;
    QString questionText;
    QList<PackOption> options; // empty: a card
    QString correctAnswer;     // the letter, as the options write it when there are options
    QString explanation;       // empty when there is none
    QString yourAnswer;        // the letter answered in the session; empty when unanswered

    bool isCard() const { return options.isEmpty(); }
    bool operator==(const DrillItem &) const = default;
};

// A drill of missed questions and its progress, kept on this computer (PracticeRecords) and never sent
// anywhere. It runs in rounds: the first round holds every item in order; each answer is judged at once;
// when every item of a round has been answered, the next round holds the items answered wrongly in it, in
// order, until each item has been answered right once. A card item is graded by the candidate ("Got it"
// counts as right, "Not yet" as wrong).
class Drill
{
public:
    static constexpr int formatVersion = 1;
    static constexpr int maxItems = 200;
    // At most this much text over all items; items beyond it are left out.
    static constexpr qint64 maxBytes = 1024 * 1024;

    struct Outcome {
        QString letter; // empty for a graded card
        bool correct = false;
        bool operator==(const Outcome &) const = default;
    };

    // A new drill of `items` (cut to the bounds), at the first item of round 1.
    static Drill start(QList<DrillItem> items, qint64 owner, QString sourceSessionId, QDateTime now);

    QString id() const { return m_id; }
    qint64 owner() const { return m_owner; }
    QString sourceSessionId() const { return m_sourceSessionId; }
    const QList<DrillItem> &items() const { return m_items; }

    int round() const { return m_round; }
    // The current item's place in its round (0-based) and the round's length.
    int position() const { return m_position; }
    int roundLength() const { return int(m_order.size()); }
    // The current item's index in items(), or -1 when the drill has no items.
    int current() const;
    const DrillItem *currentItem() const;
    // How the current item was answered in this round, if it was.
    std::optional<Outcome> currentOutcome() const;
    // Items not yet answered right.
    int remaining() const { return int(m_items.size() - m_mastered.size()); }
    // Every item has been answered right once.
    bool finished() const { return !m_items.isEmpty() && remaining() == 0; }
    // The candidate moved on from the finished drill.
    bool done() const { return m_done; }
    bool atStart() const { return m_position == 0; }

    // Answers the current item with `letter` (letter case aside). False when it is a card, was already
    // answered in this round, or has no such option.
    bool answer(const QString &letter);
    // Grades the current card. False when it is not a card or was already graded in this round.
    bool grade(bool gotIt);
    // Moves on: to the next item of the round; at its end back to the first item not answered yet; when
    // all are answered, into the next round of the wrong ones; after the last right answer, to the end.
    // False when nothing changed.
    bool next();
    // Back one item in the round; false at its first item.
    bool previous();

    QJsonObject toJson() const;
    // None for anything that is not a drill of this format with consistent progress.
    static std::optional<Drill> fromJson(const QJsonObject &json);
    bool operator==(const Drill &) const = default;

private:
    void record(Outcome outcome);

    QString m_id;
    qint64 m_owner = 0;
    QString m_sourceSessionId;
    QDateTime m_createdAt;
    QList<DrillItem> m_items;
    int m_round = 1;
    QList<int> m_order;              // this round's items
    int m_position = 0;              // into m_order
    QHash<int, Outcome> m_answers;   // this round's outcomes by item
    QSet<int> m_mastered;            // items answered right once
    bool m_done = false;
};

} // namespace tuvek
