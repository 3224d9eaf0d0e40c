/*
 * Pure formatting helpers for the results screens, turning dates, scores and durations into
 * display text.
 */
#include "models/results/ResultsFormat.h"

namespace tuvek::resultsformat {

using namespace Qt::StringLiterals;

QString shortDate(const std::optional<QDateTime> &when)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An empty optional or an invalid date-time gives the dash, so `months` is only indexed with a
    // valid month from 1 to 12.
    if (!when || !when->isValid())
        return u"—"_s;
    const QDate day = when->date();
    return u"%1 %2, %3"_s.arg(QLatin1StringView(months[day.month() - 1])).arg(day.day()).arg(day.year(), 4, 10, QChar(u'0'));
}

QString scoreNumber(double score)
{
    return oneDecimal(score);
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString minutesAndSeconds(qint64 seconds)
{
    // Negative durations are clamped to zero, so -5 gives "0m 0s".
    const qint64 whole = seconds < 0 ? 0 : seconds;
    return u"%1m %2s"_s.arg(whole / 60).arg(whole % 60);
}

} // namespace tuvek::resultsformat
