#pragma once

#include <QJsonObject>
#include <QVariantMap>

namespace tuvek {

// One review card's content from an item of the review's "to_review_list": subject, questionText,
// missed, statusLabel ("Missed" / "Unanswered"), shownAnswer, correctAnswer, explanation, showExplanation.
// The question and the explanation are the server's texts unchanged: the card shows them through the
// question views' one text preparation (QuestionRenderer), as the practice screen does.
QVariantMap reviewCardOf(const QJsonObject &item);

} // namespace tuvek
