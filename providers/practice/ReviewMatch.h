#pragma once

#include "models/practice/Drill.h"
#include "models/practice/KeptSession.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tuvek {

namespace reviewmatch {

// The form of a question text that two copies of the same question share: markup dropped (pictures kept
// by their file name, raised and lowered text marked), character references decoded, composed characters,
// quotes, dashes and spaces unified, and no spaces beside punctuation. Letter case, wording, numbers,
// superscripts and pictures still tell texts apart: matching never guesses.
QString questionKey(const QString &text);

// The review's items (its "to_review_list", in order) as drill items, each matched to a question of
// `kept` when exactly one fits: same subject (letter case and spaces aside; any subject when the
// subject is not kept) and same key, the review's correct letter among its options. Several questions
// with the same key count as one only when their options are the same too; a question serves one item
// only. An item without a correct letter is left out (there is nothing to practise against).
QList<DrillItem> drillItems(const QJsonObject &review, const std::optional<KeptSession> &kept);

} // namespace reviewmatch
} // namespace tuvek
