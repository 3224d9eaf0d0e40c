#include "models/practice/PracticeWire.h"

#include "models/Decode.h"

namespace tuvek {

using namespace Qt::StringLiterals;

PackQuestion PackQuestion::fromJson(const QJsonObject &json)
{
    PackQuestion q;
    q.id = decode::requireNumberTruncated(json, "id"_L1);
    q.questionText = decode::textOf(json.value("question_text"_L1)).value_or(QString());
    const QJsonValue options = json.value("options"_L1);
    if (options.isObject()) {
        const QJsonObject map = options.toObject();
        q.options.reserve(map.size());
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
        const qint64 id = it.key().trimmed().toLongLong(&ok);
        if (!ok || !it.value().isObject())
            continue;
        const std::optional<QString> letter = decode::textOf(it.value().toObject().value("letter"_L1));
        if (letter)
            out.append({id, *letter});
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

QJsonObject progressBody(const QString &sessionId, const QList<OutboxRecord> &records,
                         const PracticePosition &position)
{
    return QJsonObject{{"session_id"_L1, sessionId},
                       {"answers"_L1, answersPayload(records)},
                       {"position"_L1, position.toJson()}};
}

} // namespace tuvek
