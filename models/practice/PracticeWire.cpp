/*
 * Converts the practice endpoints' JSON to and from plain records. Pack questions and server-held
 * answers are read leniently, skipping what cannot be used. Outbox records and positions are
 * written into the progress body sent on sync and submission. PracticePosition::fromJson is the
 * strict reader of a position, and SavedPosition reuses it for its own top-level keys and for each
 * reported entry, so a saved file and a position share one layout.
 */
#include "models/practice/PracticeWire.h"

#include "models/Decode.h"

#include <limits>

namespace tuvek {

using namespace Qt::StringLiterals;

PackQuestion PackQuestion::fromJson(const QJsonObject &json)
{
    PackQuestion q;
    // Only the id can fail the question: a DecodeError here propagates, and decodePackQuestions
    // drops that question. Every other field falls back to empty or none.
    q.id = decode::requireNumberTruncated(json, "id"_L1);
    q.questionText = decode::textOf(json.value("question_text"_L1)).value_or(QString());
    const QJsonValue options = json.value("options"_L1);
    if (options.isObject()) {
        const QJsonObject map = options.toObject();
        q.options.reserve(map.size());
        // QJsonObject iterates its keys in sorted order, so options come out in letter order: keys
        // B, A, C give A, B, C. A non-text option value becomes an empty text.
        for (auto it = map.begin(); it != map.end(); ++it)
            q.options.append({it.key(), decode::textOf(it.value()).value_or(QString())});
    }
    q.correctAnswer = decode::textOf(json.value("correct_answer"_L1));
    q.explanation = decode::textOf(json.value("explanation"_L1));
    return q;
}

QList<PackQuestion> decodePackQuestions(const QJsonObject &pack)
{
    QList<PackQuestion> out;
    const QJsonValue questions = pack.value("questions"_L1);
    if (!questions.isArray())
        return out;
    const QJsonArray list = questions.toArray();
    out.reserve(list.size());
    for (const QJsonValue &v : list) {
        if (!v.isObject())
            continue;
        try {
            out.append(PackQuestion::fromJson(v.toObject()));
        } catch (const DecodeError &) {
            // A question the client cannot identify is left out of the pack.
        }
    }
    return out;
}

QString packSubject(const QJsonObject &pack, const QString &requestedSubject)
{
    return decode::textOf(pack.value("subject"_L1)).value_or(requestedSubject);
}

QList<ServerAnswer> decodeServerAnswers(const QJsonObject &local)
{
    QList<ServerAnswer> out;
    const QJsonValue answers = local.value("answers"_L1);
    if (!answers.isObject())
        return out;
    const QJsonObject map = answers.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool ok = false;
        // Keys are question ids in text form. They are trimmed first so " 42" parses. A key such
        // as "q42", or an answer without a letter, is skipped rather than failing the whole list.
        const qint64 id = it.key().trimmed().toLongLong(&ok);
        if (!ok || !it.value().isObject())
            continue;
        const QJsonObject answer = it.value().toObject();
        const std::optional<QString> letter = decode::textOf(answer.value("letter"_L1));
        if (letter)
            out.append({id, *letter, decode::textOf(answer.value("at"_L1))});
    }
    return out;
}

QJsonObject OutboxRecord::toAnswerJson() const
{
    return QJsonObject{{"question_id"_L1, questionId},
                       {"answer"_L1, answer},
                       {"client_answered_at"_L1, clientAnsweredAt}};
}

QJsonArray answersPayload(const QList<OutboxRecord> &records)
{
    QJsonArray out;
    for (const OutboxRecord &r : records)
        out.append(r.toAnswerJson());
    return out;
}

QJsonObject PracticePosition::toJson() const
{
    return QJsonObject{{"subject"_L1, subject},
                       {"question_index"_L1, questionIndex},
                       {"subjects_completed"_L1, QJsonArray::fromStringList(subjectsCompleted)}};
}

std::optional<PracticePosition> PracticePosition::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const QJsonValue subject = o.value("subject"_L1), index = o.value("question_index"_L1),
                     completed = o.value("subjects_completed"_L1);
    // The index is checked to be an integer in 0..INT_MAX before narrowing, so
    // int(index.toInteger()) below cannot wrap. A value such as 2147483648 rejects the whole
    // position.
    if (!subject.isString() || !decode::isInteger(index) || index.toInteger() < 0
        || index.toInteger() > std::numeric_limits<int>::max() || !completed.isArray())
        return std::nullopt;
    PracticePosition p{subject.toString(), int(index.toInteger()), {}};
    for (const QJsonValue &v : completed.toArray()) {
        // A single non-text element rejects the whole position rather than dropping that subject,
        // so a completion list is never silently shortened.
        if (!v.isString())
            return std::nullopt;
        p.subjectsCompleted.append(v.toString());
    }
    return p;
}

QJsonObject SavedPosition::toJson() const
{
    QJsonArray list;
    for (const PracticePosition &p : reported)
        list.append(p.toJson());
    QJsonObject o = position.toJson();
    o.insert("reported"_L1, list);
    o.insert("saved_at"_L1, savedAt);
    return o;
}

std::optional<SavedPosition> SavedPosition::fromJson(const QJsonValue &json)
{
    const std::optional<PracticePosition> position = PracticePosition::fromJson(json);
    if (!position)
        return std::nullopt;
    // The position's own keys sit at the top level of the saved object, beside "reported" and
    // "saved_at". A missing or non-text saved_at gives an empty text.
    SavedPosition saved{*position, {}, decode::textOf(json.toObject().value("saved_at"_L1)).value_or(QString())};
    // Unlike the position itself, a bad entry in "reported" is dropped and the rest are kept. A
    // non-array "reported" gives an empty list.
    for (const QJsonValue &v : json.toObject().value("reported"_L1).toArray()) {
        if (const std::optional<PracticePosition> p = PracticePosition::fromJson(v))
            saved.reported.append(*p);
    }
    return saved;
}

QJsonObject progressBody(const QString &sessionId, const QList<OutboxRecord> &records,
                         const PracticePosition &position)
{
    return QJsonObject{{"session_id"_L1, sessionId},
                       {"answers"_L1, answersPayload(records)},
                       {"position"_L1, position.toJson()}};
}

} // namespace tuvek
