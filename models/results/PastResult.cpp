/*
 * Decodes one past session from a history reply and scores it the way a fresh result is scored.
 * Counts, dates and flags fall back to 0, none or false, while a per_subject element that is not
 * an object throws DecodeError. Each score method rebuilds a PracticeResults from the stored
 * per-subject rows when called, so the scoring rules live in PracticeResults alone.
 */
#include "models/results/PastResult.h"

#include "models/Decode.h"
#include "models/practice/PracticeResults.h"

#include <QJsonArray>

#include <limits>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

// A count: an integer from 0 to the int range, 0 when absent or null.
int count(const QJsonObject &json, QLatin1StringView key)
{
    return int(decode::optionalIntIn(json, key, 0, std::numeric_limits<int>::max()).value_or(0));
}

// Absent or null: none. A text: parsed as ISO-8601, none when it does not parse. Anything else fails.
std::optional<QDateTime> dateTime(const QJsonObject &json, QLatin1StringView key)
{
    const std::optional<QString> text = decode::optionalString(json, key);
    if (!text)
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(*text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

} // namespace

// Only the subject is taken as required here. The correct count, total and score fall back to 0
// when the helpers give none.
PastSubjectResult PastSubjectResult::fromJson(const QJsonObject &json)
{
    PastSubjectResult s;
    s.subject = decode::requireString(json, "subject"_L1);
    s.correct = count(json, "correct"_L1);
    s.total = count(json, "total"_L1);
    s.score = decode::optionalNumber(json, "score"_L1).value_or(0.0);
    return s;
}

PastResult PastResult::fromJson(const QJsonObject &json)
{
    // These lines are type checks only. aggregate is not read anywhere else here, while
    // per_subject is read further down.
    decode::checkNumberOrNull(json, "aggregate"_L1);
    decode::checkArrayOrNull(json, "per_subject"_L1);

    PastResult r;
    r.sessionId = decode::requireString(json, "session_id"_L1);
    r.mode = decode::optionalString(json, "mode"_L1).value_or(u"timed"_s);
    r.startedAt = dateTime(json, "started_at"_L1);
    r.endedAt = dateTime(json, "ended_at"_L1);
    r.durationSeconds = decode::optionalInt(json, "duration_seconds"_L1);
    // Only a JSON true counts as true. A string "true", the number 1, or an absent key all give
    // false.
    r.submittedEarly = json.value("submitted_early"_L1) == QJsonValue(true);
    r.timeExpired = json.value("time_expired"_L1) == QJsonValue(true);
    // A non-array per_subject yields no rows. A non-object element throws and fails the whole
    // result.
    for (const QJsonValue &v : json.value("per_subject"_L1).toArray()) {
        if (!v.isObject())
            throw DecodeError(u"elements of \"per_subject\" must be objects, got %1"_s.arg(decode::typeName(v)));
        r.perSubject.append(PastSubjectResult::fromJson(v.toObject()));
    }
    r.totalCorrect = count(json, "total_correct"_L1);
    r.totalQuestions = count(json, "total_questions"_L1);
    return r;
}

// The history scores a session the way a fresh result is scored.
static PracticeResults asPracticeResults(const QList<PastSubjectResult> &subjects)
{
    PracticeResults r;
    for (const PastSubjectResult &s : subjects)
        r.perSubject.append(SubjectResult{s.subject, s.correct, 0, 0, s.total, s.score});
    return r;
}

double PastResult::totalScore() const
{
    return asPracticeResults(perSubject).totalScore();
}

double PastResult::scorePercent() const
{
    return asPracticeResults(perSubject).scorePercent();
}

QString PastResult::totalScoreText() const
{
    return asPracticeResults(perSubject).totalScoreText();
}

QString PastResult::modeLabel() const
{
    if (mode == "timed"_L1)
        return u"Timed"_s;
    if (mode == "untimed"_L1)
        return u"Untimed (with solutions)"_s;
    if (mode == "untimed_solution"_L1)
        return u"Untimed (no solutions)"_s;
    return mode;
}

std::optional<QDateTime> PastResult::shownDate() const
{
    // Gives the end time when it is known, else the start time, and none when neither parsed.
    return endedAt ? endedAt : startedAt;
}

} // namespace tuvek
