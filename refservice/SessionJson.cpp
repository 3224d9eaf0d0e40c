/*
 * Turns a Session into the JSON bodies the practice API sends: a subject's pack, the current
 * question, the client-side state and the scored results. openSessionJson combines the question,
 * the current subject's pack and the local state into one reply. resultsJson scores each subject
 * from the answers and the bank keys, and pastResultJson cuts that result down for the history
 * list. The functions only read the session and the bank; now is passed in so every timestamp in
 * one reply agrees.
 */
#include "SessionJson.h"

#include "Bank.h"
#include "Replies.h"

#include <QJsonArray>

#include <algorithm>

namespace tuvek::refservice {

QJsonObject packJson(const Session &s, const QString &subject)
{
    QJsonArray questions;
    // Only untimed sessions ask the bank to reveal; timed packs are built with the flag false.
    const bool reveal = s.mode == QLatin1String("untimed");
    for (int id : s.packs.value(subject))
        questions.append(Bank::instance().packQuestion(id, reveal));
    return {{"subject", subject}, {"questions", questions}};
}

QJsonObject questionJson(const Session &s, const QDateTime &now)
{
    const QList<int> ids = s.packs.value(s.subject);
    // Keeps the index inside the pack: with 40 ids an index of 45 becomes 39, so question_number
    // shows 40, and an empty pack gives 0.
    const int index = std::clamp(s.index, 0, std::max(0, int(ids.size()) - 1));
    QJsonObject q{{"subject", s.subject}, {"subject_names", QJsonArray::fromStringList(s.order)}, {"mode", s.mode},
                  {"question_number", index + 1}, {"total_questions", int(ids.size())},
                  {"exam_duration_minutes", s.durationMinutes}, {"session_started_at", iso(s.startedAt)},
                  {"server_now", iso(now)}};
    // An empty pack sends the counters and clock but no question id, text or options.
    if (!ids.isEmpty()) {
        // The current question is always built without revealing, whatever the mode.
        const QJsonObject pq = Bank::instance().packQuestion(ids.at(index), false);
        q.insert("id", pq.value("id"));
        q.insert("question_text", pq.value("question_text"));
        q.insert("options", pq.value("options"));
    }
    return q;
}

QJsonObject localJson(const Session &s, const QDateTime &now)
{
    QJsonObject answers;
    // Answers are keyed by question id as a string, each holding the letter and the stamp text as
    // stored.
    for (auto it = s.answers.cbegin(); it != s.answers.cend(); ++it)
        answers.insert(QString::number(it.key()), QJsonObject{{"letter", it->letter}, {"at", it->at}});
    return {{"session_id", s.id}, {"current_subject", s.subject},
            {"subject_order", QJsonArray::fromStringList(s.order)},
            {"subjects_completed", QJsonArray::fromStringList(s.completedSubjects)},
            {"current_question_index", s.index}, {"mode", s.mode},
            {"clock", QJsonObject{{"session_started_at", iso(s.startedAt)}, {"server_now", iso(now)},
                                  {"exam_duration_minutes", s.durationMinutes}}},
            {"answers", answers}};
}

QJsonObject openSessionJson(const Session &s, const QDateTime &now)
{
    return {{"session_id", s.id}, {"is_guest", s.guest()}, {"question", questionJson(s, now)},
            {"pack", packJson(s, s.subject)}, {"local", localJson(s, now)}};
}

QJsonObject resultsJson(const Session &s)
{
    const Bank &bank = Bank::instance();
    QJsonArray perSubject, attempted;
    int totalCorrect = 0, totalIncorrect = 0, totalUnanswered = 0, totalQuestions = 0;
    double aggregate = 0;
    for (const QString &sub : s.order) {
        int correct = 0, incorrect = 0, unanswered = 0, total = 0;
        bool any = false;
        for (int id : s.packs.value(sub)) {
            const BankQuestion *q = bank.question(id);
            const auto a = s.answers.constFind(id);
            // An answer to an unscored question still marks the subject as attempted.
            any = any || a != s.answers.cend();
            // Questions missing from the bank or without a key count toward no total.
            if (!q || q->correctAnswer.isEmpty())
                continue; // withdrawn key: not scored
            ++total;
            if (a == s.answers.cend())
                ++unanswered;
            else if (a->letter == q->correctAnswer)
                ++correct;
            else
                ++incorrect;
        }
        // 28 right of 40 gives 70; 2 of 3 gives 66.666…, which round2 rounds; a subject with
        // nothing scorable gets 0.
        const double score = total > 0 ? round2(correct * 100.0 / total) : 0.0;
        if (any)
            attempted.append(sub);
        perSubject.append(QJsonObject{
            {"subject", sub}, {"correct", correct}, {"incorrect", incorrect}, {"unanswered", unanswered},
            {"total", total}, {"score", score},
            {"status", s.completedSubjects.contains(sub) ? "completed" : (any ? "attempted" : "not_attempted")}});
        totalCorrect += correct;
        totalIncorrect += incorrect;
        totalUnanswered += unanswered;
        totalQuestions += total;
        // The aggregate is the sum of the subject scores, so four subjects at 70 give 280, not an
        // average.
        aggregate += score;
    }
    return {{"per_subject", perSubject}, {"total_correct", totalCorrect}, {"total_incorrect", totalIncorrect},
            {"total_unanswered", totalUnanswered}, {"total_questions", totalQuestions}, {"mode", s.mode},
            {"attempted_subjects", attempted},
            {"completed_subjects", QJsonArray::fromStringList(s.completedSubjects)},
            {"aggregate", round2(aggregate)}, {"total_subjects", int(s.order.size())}};
}

QJsonObject pastResultJson(const Session &s)
{
    const QJsonObject r = resultsJson(s);
    QJsonArray per;
    // Keeps only the subject, correct, total and score fields of each subject.
    for (const auto &v : r.value("per_subject").toArray()) {
        const QJsonObject o = v.toObject();
        per.append(QJsonObject{{"subject", o.value("subject")}, {"correct", o.value("correct")},
                               {"total", o.value("total")}, {"score", o.value("score")}});
    }
    return {{"session_id", s.id}, {"mode", s.mode}, {"started_at", iso(s.startedAt)}, {"ended_at", iso(s.endedAt)},
            {"duration_seconds", qint64(std::max<qint64>(0, s.startedAt.secsTo(s.endedAt)))},
            {"submitted_early", s.submittedEarly}, {"time_expired", s.timeExpired}, {"per_subject", per},
            {"total_correct", r.value("total_correct")}, {"total_questions", r.value("total_questions")},
            {"aggregate", r.value("aggregate")}};
}

} // namespace tuvek::refservice
