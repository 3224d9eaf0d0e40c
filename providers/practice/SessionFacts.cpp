/*
 * Turns a server reply into the facts a LocalSession is built from. Each field prefers the reply's
 * "local" object, then the question object, then a fixed default. of() gathers the subject,
 * elapsed server time, subject order, session id, mode, completed subjects, position and exam
 * length. resumable() accepts a raw "current" reply only for an open session and rebuilds a
 * PracticeResponse from it. Number fields outside the int range throw DecodeError instead of being
 * narrowed.
 */
#include "providers/practice/SessionFacts.h"

#include "models/Decode.h"
#include "services/practice/PracticeOutbox.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace tuvek::SessionFacts {

using namespace std::chrono;

namespace {

std::optional<QString> textOf(const QJsonObject &object, QLatin1StringView key)
{
    return decode::textOf(object.value(key));
}

// An array's elements in text form; anything else gives an empty list.
QStringList strings(const QJsonValue &value)
{
    QStringList out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &v : value.toArray())
        out.append(decode::textOf(v).value_or(QString()));
    return out;
}

// Any number, truncated; a value beyond the int range (where it is held) is refused rather than
// wrapped into another number.
std::optional<qint64> truncatedNumber(const QJsonObject &object, QLatin1StringView key)
{
    const std::optional<qint64> n = decode::numberTruncated(object.value(key));
    // For example, 3000000000 raises DecodeError. An absent key returns none, so the caller's
    // fallback applies.
    if (n && (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()))
        throw DecodeError(QStringLiteral("\"%1\" must be a number within the int range, got %2")
                              .arg(QString(key), decode::textOf(object.value(key)).value_or(QString())));
    return n;
}

QDateTime serverTime(const QJsonObject &object, QLatin1StringView key)
{
    const std::optional<QString> text = textOf(object, key);
    // An absent key gives an invalid QDateTime, which the caller checks before computing elapsed
    // time.
    if (!text)
        return {};
    return PracticeOutbox::parseAnswerTime(*text);
}

} // namespace

QString currentSubject(const PracticeResponse &reply)
{
    const QJsonObject q = reply.question.value_or(QJsonObject());
    const QJsonObject local = reply.local.value_or(QJsonObject());
    return textOf(local, QLatin1String("current_subject"))
        .value_or(textOf(q, QLatin1String("subject")).value_or(QString()));
}

LocalSession::Facts of(const PracticeResponse &reply)
{
    const QJsonObject q = reply.question.value_or(QJsonObject());
    const QJsonObject local = reply.local.value_or(QJsonObject());
    const QString subject = currentSubject(reply);

    const QJsonValue clockValue = local.value(QLatin1String("clock"));
    // When "local.clock" is missing or not an object, the clock fields are read from the question
    // itself.
    const QJsonObject clock = clockValue.isObject() ? clockValue.toObject() : q;
    const QDateTime started = serverTime(clock, QLatin1String("session_started_at"));
    const QDateTime serverNow = serverTime(clock, QLatin1String("server_now"));

    LocalSession::Facts facts;
    // Elapsed time is set only when both stamps are valid, and it is clamped at zero: a server_now
    // before session_started_at gives 0 rather than a negative span.
    if (started.isValid() && serverNow.isValid())
        facts.serverElapsed = std::max(microseconds(milliseconds(started.msecsTo(serverNow))), microseconds(0));
    facts.subjectOrder = strings(local.value(QLatin1String("subject_order")));
    if (facts.subjectOrder.isEmpty())
        facts.subjectOrder = strings(q.value(QLatin1String("subject_names")));
    // Last fallback: a one-item list holding the current subject, which may be an empty string.
    if (facts.subjectOrder.isEmpty())
        facts.subjectOrder = QStringList{subject};
    // local.session_id wins over the reply's sessionId; with neither, the id is empty.
    facts.sessionId = textOf(local, QLatin1String("session_id")).value_or(reply.sessionId.value_or(QString()));
    facts.mode = textOf(local, QLatin1String("mode"))
                     .value_or(textOf(q, QLatin1String("mode")).value_or(QStringLiteral("timed")));
    facts.subjectsCompleted = strings(local.value(QLatin1String("subjects_completed")));
    // current_question_index is already zero-based, while question_number is one-based and has 1
    // subtracted. With neither present the index is 0.
    if (const auto index = truncatedNumber(local, QLatin1String("current_question_index")))
        facts.index = int(*index);
    else
        facts.index = int(truncatedNumber(q, QLatin1String("question_number")).value_or(1) - 1);
    // Minutes come from the clock object, then the question, then 120.
    facts.examDurationMinutes = int(truncatedNumber(clock, QLatin1String("exam_duration_minutes"))
                                        .value_or(truncatedNumber(q, QLatin1String("exam_duration_minutes"))
                                                      .value_or(120)));
    facts.subject = subject;
    return facts;
}

std::optional<PracticeResponse> resumable(const QJsonObject &raw)
{
    const QJsonValue session = raw.value(QLatin1String("session"));
    const QJsonValue question = raw.value(QLatin1String("question"));
    // Comparing against QJsonValue(true) means a "success" or "is_completed" given as 1 or as text
    // does not count as true.
    const bool open = raw.value(QLatin1String("success")) == QJsonValue(true) && session.isObject()
        && question.isObject()
        && session.toObject().value(QLatin1String("is_completed")) != QJsonValue(true);
    if (!open)
        return std::nullopt;
    // Only pack and local are taken from the full decode. Success, the question and the session id
    // are set from the raw reply, the id coming from session.session_id in text form.
    const PracticeResponse decoded = PracticeResponse::fromJson(raw);
    PracticeResponse reply;
    reply.success = true;
    reply.question = question.toObject();
    reply.sessionId = textOf(session.toObject(), QLatin1String("session_id"));
    reply.pack = decoded.pack;
    reply.local = decoded.local;
    return reply;
}

} // namespace tuvek::SessionFacts
