/*
 * Keeps and persists a bounded per-question time log for one session. add accumulates milliseconds
 * into one entry per question id, registering the subject on first use, and setQuestionCount
 * records a subject's pack size. Entries refer to `subjects` by index, so subjects and
 * questionCounts are kept the same length and are only appended to. fromJson rejects any file that
 * breaks the same bounds add enforces.
 */
#include "models/practice/QuestionTimes.h"

#include <QJsonArray>

#include <algorithm>

namespace tuvek {

using namespace Qt::StringLiterals;

bool QuestionTimes::add(qint64 questionId, const QString &subject, int number, qint64 ms)
{
    // Non-positive times and numbers outside 1..maxEntries are rejected before anything is
    // touched, so a rejected call leaves the log unchanged.
    if (ms <= 0 || number < 1 || number > maxEntries)
        return false;
    for (Entry &e : entries) {
        if (e.questionId == questionId) {
            // Repeat visits add up but are capped at maxMsPerQuestion: 23 h plus 2 h stores 24 h.
            // The id alone identifies the entry, so the subject and number of a later call are
            // ignored.
            e.ms = std::min(maxMsPerQuestion, e.ms + ms);
            return true;
        }
    }
    if (entries.size() >= maxEntries)
        return false;
    // A new subject is appended with a count of 0 (unknown), which keeps questionCounts
    // index-aligned with subjects.
    qsizetype s = subjects.indexOf(subject);
    if (s < 0) {
        if (subjects.size() >= maxSubjects)
            return false;
        subjects.append(subject);
        questionCounts.append(0);
        s = subjects.size() - 1;
    }
    entries.append(Entry{questionId, int(s), number, std::min(maxMsPerQuestion, ms)});
    return true;
}

void QuestionTimes::setQuestionCount(const QString &subject, int count)
{
    qsizetype s = subjects.indexOf(subject);
    if (s < 0) {
        if (subjects.size() >= maxSubjects)
            return;
        subjects.append(subject);
        questionCounts.append(0);
        s = subjects.size() - 1;
    }
    // Pads questionCounts if it is shorter than subjects, so that the index below is in range.
    while (questionCounts.size() < subjects.size())
        questionCounts.append(0);
    // Counts are clamped to 0..maxEntries: -3 becomes 0 and 900 becomes 500.
    questionCounts[s] = std::clamp(count, 0, maxEntries);
}

const QuestionTimes::Entry *QuestionTimes::entry(qint64 questionId) const
{
    for (const Entry &e : entries)
        if (e.questionId == questionId)
            return &e;
    return nullptr;
}

qint64 QuestionTimes::totalMs() const
{
    qint64 total = 0;
    for (const Entry &e : entries)
        total += e.ms;
    return total;
}

QJsonObject QuestionTimes::toJson() const
{
    QJsonArray list;
    for (const Entry &e : entries)
        list.append(QJsonArray{e.questionId, e.subjectIndex, e.number, e.ms});
    QJsonArray counts;
    for (int c : questionCounts)
        counts.append(c);
    return QJsonObject{{"v"_L1, formatVersion},
                       {"session_id"_L1, sessionId},
                       {"mode"_L1, mode},
                       {"duration_minutes"_L1, durationMinutes},
                       {"subjects"_L1, QJsonArray::fromStringList(subjects)},
                       {"question_counts"_L1, counts},
                       {"entries"_L1, list},
                       {"complete"_L1, complete},
                       {"finished"_L1, finished},
                       {"updated_at"_L1, updatedAt.toUTC().toString(Qt::ISODate)}};
}

std::optional<QuestionTimes> QuestionTimes::fromJson(const QJsonObject &json)
{
    if (json.value("v"_L1).toInt() != formatVersion || !json.value("session_id"_L1).isString())
        return std::nullopt;
    QuestionTimes t;
    t.sessionId = json.value("session_id"_L1).toString();
    t.mode = json.value("mode"_L1).toString();
    t.durationMinutes = std::max(0, json.value("duration_minutes"_L1).toInt());
    const QJsonArray subjects = json.value("subjects"_L1).toArray();
    if (subjects.size() > maxSubjects)
        return std::nullopt;
    for (const QJsonValue &v : subjects)
        t.subjects.append(v.toString());
    const QJsonArray counts = json.value("question_counts"_L1).toArray();
    // There is one count per subject. Missing counts become 0 and extra ones are ignored.
    for (qsizetype i = 0; i < t.subjects.size(); ++i)
        t.questionCounts.append(i < counts.size() ? std::clamp(counts.at(i).toInt(), 0, maxEntries) : 0);
    for (const QJsonValue &v : json.value("entries"_L1).toArray()) {
        const QJsonArray e = v.toArray();
        if (e.size() != 4 || t.entries.size() >= maxEntries)
            return std::nullopt;
        const int subject = e.at(1).toInt(-1);
        const qint64 ms = e.at(3).toInteger(-1);
        const int number = e.at(2).toInt();
        // A subject index outside the list would leave an entry pointing nowhere. Such a file is
        // therefore rejected as a whole rather than repaired.
        if (subject < 0 || subject >= t.subjects.size() || ms < 0 || number < 1 || number > maxEntries)
            return std::nullopt;
        t.entries.append(Entry{e.at(0).toInteger(), subject, number, std::min(ms, maxMsPerQuestion)});
    }
    t.complete = json.value("complete"_L1).toBool(false);
    t.finished = json.value("finished"_L1).toBool(false);
    t.updatedAt = QDateTime::fromString(json.value("updated_at"_L1).toString(), Qt::ISODate);
    return t;
}

} // namespace tuvek
