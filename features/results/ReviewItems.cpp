/*
 * Maps one review item's JSON fields to the QVariantMap a review card binds to, reading absent or
 * non-text fields as empty text.
 */
#include "features/results/ReviewItems.h"

#include "models/Decode.h"

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {
QString textAt(const QJsonObject &item, QLatin1StringView key)
{
    return decode::textOf(item.value(key)).value_or(QString());
}
} // namespace

QVariantMap reviewCardOf(const QJsonObject &item)
{
    // Case-insensitive substring test: "MISSED" and "was missed" both count. Any other status,
    // including an absent one, is treated as unanswered.
    const bool missed = textAt(item, "status"_L1).toLower().contains("missed"_L1);
    // Shown only for a missed item with a non-empty answer; an unanswered item, or a missed one
    // without an answer, shows "Not answered".
    const QString userAnswer = textAt(item, "user_answer"_L1);
    // Hidden when it is empty or exactly equal to the server's placeholder sentence.
    const QString explanation = textAt(item, "explanation"_L1);
    return QVariantMap{
        {u"subject"_s, textAt(item, "subject"_L1)},
        {u"questionText"_s, textAt(item, "question_text"_L1)},
        {u"missed"_s, missed},
        {u"statusLabel"_s, missed ? u"Missed"_s : u"Unanswered"_s},
        {u"shownAnswer"_s, missed && !userAnswer.isEmpty() ? userAnswer : u"Not answered"_s},
        {u"correctAnswer"_s, textAt(item, "correct_answer"_L1)},
        {u"explanation"_s, explanation},
        {u"showExplanation"_s, !explanation.isEmpty() && explanation != "No explanation available."_L1},
    };
}

} // namespace tuvek
