/*
 * Keeps a finished session's question packs as versioned JSON and measures their size. bounded
 * cuts the packs to maxBytes using sizeOf, going through subjects in session order. toJson writes
 * the subjects in that order together with their questions, and fromJson reads them back, decoding
 * each pack through decodePackQuestions. A subject whose pack ends up empty stays in subjects but
 * gets no packs entry.
 */
#include "models/practice/KeptSession.h"

#include <QJsonArray>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

QJsonObject questionJson(const PackQuestion &q)
{
    // Options become an object keyed by letter, so a repeated letter keeps only its last text.
    QJsonObject options;
    for (const PackOption &o : q.options)
        options.insert(o.letter, o.text);
    QJsonObject json{{"id"_L1, q.id}, {"question_text"_L1, q.questionText}, {"options"_L1, options}};
    // An absent correct answer or explanation writes no key at all.
    if (q.correctAnswer)
        json.insert("correct_answer"_L1, *q.correctAnswer);
    if (q.explanation)
        json.insert("explanation"_L1, *q.explanation);
    return json;
}

} // namespace

qint64 KeptSession::sizeOf(const PackQuestion &q)
{
    // Each question costs 64 plus its UTF-8 bytes, and each option costs 16 more plus its bytes.
    // For "Hi" with options A "Yes" and B "No" and the answer "A": 66 + 20 + 19 + 1 = 106.
    qint64 size = 64 + q.questionText.toUtf8().size();
    for (const PackOption &o : q.options)
        size += 16 + o.letter.toUtf8().size() + o.text.toUtf8().size();
    size += q.correctAnswer.value_or(QString()).toUtf8().size();
    size += q.explanation.value_or(QString()).toUtf8().size();
    return size;
}

KeptSession KeptSession::bounded() const
{
    KeptSession kept = *this;
    kept.packs.clear();
    qint64 budget = maxBytes;
    for (const QString &subject : subjects) {
        QList<PackQuestion> questions;
        for (const PackQuestion &q : packs.value(subject)) {
            const qint64 size = sizeOf(q);
            // The first question that does not fit sets the budget to 0. Every question costs at
            // least 64, so nothing of this subject or any later subject is kept after it.
            if (size > budget) {
                budget = 0;
                break;
            }
            budget -= size;
            questions.append(q);
        }
        // A subject with nothing kept loses its packs entry but stays in subjects.
        if (!questions.isEmpty())
            kept.packs.insert(subject, questions);
    }
    return kept;
}

int KeptSession::questionCount() const
{
    int count = 0;
    for (const QList<PackQuestion> &pack : packs)
        count += int(pack.size());
    return count;
}

QJsonObject KeptSession::toJson() const
{
    QJsonArray list;
    for (const QString &subject : subjects) {
        QJsonArray questions;
        for (const PackQuestion &q : packs.value(subject))
            questions.append(questionJson(q));
        list.append(QJsonObject{{"subject"_L1, subject}, {"questions"_L1, questions}});
    }
    return QJsonObject{{"v"_L1, formatVersion},
                       {"session_id"_L1, sessionId},
                       {"mode"_L1, mode},
                       {"finished_at"_L1, finishedAt.toUTC().toString(Qt::ISODate)},
                       {"packs"_L1, list}};
}

std::optional<KeptSession> KeptSession::fromJson(const QJsonObject &json)
{
    // Needs this format version and a text session_id.
    if (json.value("v"_L1).toInt() != formatVersion || !json.value("session_id"_L1).isString())
        return std::nullopt;
    KeptSession kept;
    kept.sessionId = json.value("session_id"_L1).toString();
    kept.mode = json.value("mode"_L1).toString();
    kept.finishedAt = QDateTime::fromString(json.value("finished_at"_L1).toString(), Qt::ISODate);
    for (const QJsonValue &v : json.value("packs"_L1).toArray()) {
        const QJsonObject pack = v.toObject();
        const QString subject = pack.value("subject"_L1).toString();
        // An empty or repeated subject refuses the whole session.
        if (subject.isEmpty() || kept.subjects.contains(subject))
            return std::nullopt;
        kept.subjects.append(subject);
        const QList<PackQuestion> questions = decodePackQuestions(pack);
        if (!questions.isEmpty())
            kept.packs.insert(subject, questions);
    }
    return kept;
}

} // namespace tuvek
