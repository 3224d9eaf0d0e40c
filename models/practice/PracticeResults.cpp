/*
 * Decodes the results of a finished session into per-subject counts and scores and overall counts,
 * then derives a total out of 400 from the subject scores. Counts outside 0 to the int maximum and
 * scores outside 0 to 100 are refused by the decode range helpers, so every figure built from them
 * stays in range.
 */
#include "models/practice/PracticeResults.h"

#include "models/Decode.h"

#include <QJsonArray>

#include <limits>

namespace tuvek {

using namespace Qt::StringLiterals;

// A count: an integer from 0 to the int range, 0 when absent or null.
static int count(const QJsonObject &json, QLatin1StringView key)
{
    return int(decode::optionalIntIn(json, key, 0, std::numeric_limits<int>::max()).value_or(0));
}

SubjectResult SubjectResult::fromJson(const QJsonObject &json)
{
    SubjectResult s;
    // Only the subject name is required; the counts, the score and the status may all be absent.
    s.subject = decode::requireString(json, "subject"_L1);
    s.correct = count(json, "correct"_L1);
    s.incorrect = count(json, "incorrect"_L1);
    s.unanswered = count(json, "unanswered"_L1);
    s.total = count(json, "total"_L1);
    // A score out of 100: anything outside (or not finite) is refused, so the total stays a real score.
    s.score = decode::optionalNumberIn(json, "score"_L1, 0.0, 100.0).value_or(0.0);
    decode::checkStringOrNull(json, "status"_L1);
    return s;
}

PracticeResults PracticeResults::fromJson(const QJsonObject &json)
{
    decode::checkArrayOrNull(json, "per_subject"_L1);
    decode::checkArrayOrNull(json, "attempted_subjects"_L1);
    decode::checkArrayOrNull(json, "completed_subjects"_L1);
    decode::checkNumberOrNull(json, "aggregate"_L1);
    decode::checkIntOrNull(json, "total_subjects"_L1);

    PracticeResults r;
    for (const QJsonValue &v : json.value("per_subject"_L1).toArray()) {
        if (!v.isObject())
            throw DecodeError(QStringLiteral("elements of \"per_subject\" must be objects, got %1")
                                  .arg(decode::typeName(v)));
        r.perSubject.append(SubjectResult::fromJson(v.toObject()));
    }
    r.totalCorrect = count(json, "total_correct"_L1);
    r.totalIncorrect = count(json, "total_incorrect"_L1);
    r.totalUnanswered = count(json, "total_unanswered"_L1);
    r.totalQuestions = count(json, "total_questions"_L1);
    // With no mode, or a null one, the results read as timed.
    r.mode = decode::optionalString(json, "mode"_L1).value_or(u"timed"_s);
    return r;
}

double PracticeResults::totalScore() const
{
    double sum = 0.0;
    for (const SubjectResult &s : perSubject) {
        // Only subjects with questions add to the total. Scores of 80, 70 and 60 plus a subject
        // with total 0 and score 50 give 210, shown as "210.0/400".
        if (s.total > 0)
            sum += s.score;
    }
    return sum;
}

double PracticeResults::scorePercent() const
{
    // The total as a share of 400; the 210 above gives 52.5.
    return totalScore() / 400.0 * 100.0;
}

QString PracticeResults::totalScoreText() const
{
    return QString::number(totalScore(), 'f', 1);
}

QString PracticeResults::scoreLabel() const
{
    return totalScoreText() + u"/400"_s;
}

} // namespace tuvek
