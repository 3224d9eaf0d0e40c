/*
 * Reads answer-time texts as microseconds on a local time line that has no zones, writes them back
 * as text, and keeps the latest known time per question. `observe` feeds in times already
 * recorded, and `next` uses them to stamp a new answer. `next` takes `now`'s local reading, moves
 * it forward when it is not later than the question's latest time, and records it as the new
 * latest. Texts are compared through these microsecond values only, so a local clock that goes
 * back cannot produce an earlier time for a question.
 */
#include "providers/practice/AnswerTimes.h"

#include "services/practice/PracticeOutbox.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMicrosPerMs = 1000;
constexpr qint64 kMicrosPerDay = 86400LL * 1000 * 1000;

// The fields of a date and time as microseconds since 1970-01-01T00:00 on a time line without zones.
qint64 fieldsToMicros(const QDate &date, const QTime &time, qint64 microsOfSecond)
{
    const qint64 days = QDate(1970, 1, 1).daysTo(date);
    // Whole seconds only: the fraction arrives separately in `microsOfSecond`, so milliseconds of
    // `time` are not counted twice.
    const qint64 secondOfDay = time.msecsSinceStartOfDay() / 1000;
    return days * kMicrosPerDay + secondOfDay * 1000 * 1000 + microsOfSecond;
}

} // namespace

std::optional<qint64> AnswerTimes::localMicros(const QString &text)
{
    static const QRegularExpression re(
        uR"(^\s*(\d{4})-(\d\d)-(\d\d)[T ](\d\d):(\d\d)(?::(\d\d)(?:[.,](\d+))?)?\s*$)"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Seconds may be absent from the text; the empty capture reads as 0, as does an absent
        // fraction below.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        // The fraction is cut to six digits and padded on the right, so ".5" becomes 500000 and
        // ".1234567" becomes 123456.
        const qint64 micros = m.captured(7).left(6).leftJustified(6, u'0').toLongLong();
        return fieldsToMicros(date, time, micros);
    }
    // Other forms (a zone, a date alone): read as an instant and put on the local time line.
    const QDateTime t = PracticeOutbox::parseAnswerTime(text);
    if (!t.isValid())
        return std::nullopt;
    const QDateTime local = t.toLocalTime();
    return fieldsToMicros(local.date(), local.time(), qint64(local.time().msec()) * kMicrosPerMs);
}

QString AnswerTimes::format(qint64 localMicros)
{
    // Division that rounds down for negative values, so -1 µs becomes -1 ms rather than 0.
    const qint64 ms = localMicros >= 0 ? localMicros / kMicrosPerMs : -((-localMicros + kMicrosPerMs - 1) / kMicrosPerMs);
    // UTC adds no offset, so the fields come out exactly as they went onto the zoneless line.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    // Only milliseconds are shown, with "000" appended to give six fraction digits;
    // sub-millisecond microseconds are dropped.
    return t.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u"000"_s;
}

void AnswerTimes::observe(qint64 questionId, const QString &text)
{
    const std::optional<qint64> at = localMicros(text);
    if (!at)
        return;
    const auto it = m_latest.find(questionId);
    if (it == m_latest.end())
        m_latest.insert(questionId, *at);
    else
        *it = std::max(*it, *at);
}

QString AnswerTimes::next(qint64 questionId, const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    qint64 at = fieldsToMicros(local.date(), local.time(), qint64(local.time().msec()) * kMicrosPerMs);
    const auto it = m_latest.constFind(questionId);
    if (it != m_latest.cend() && at <= *it)
        at = (*it / kMicrosPerMs + 1) * kMicrosPerMs; // the next whole millisecond after it
    m_latest.insert(questionId, at);
    return format(at);
}

} // namespace tuvek
