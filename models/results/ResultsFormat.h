#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tuvek::resultsformat {

// "Mar 5, 2025": English month abbreviation, day without leading zero, four-digit year, in the date-time's
// own zone; "—" for none.
QString shortDate(const std::optional<QDateTime> &when);
// A subject score with one decimal, as the total is written: 100 -> "100.0", 66.66666666666667 -> "66.7".
QString scoreNumber(double score);
// Exactly one decimal: 57.5 -> "57.5", 50 -> "50.0".
QString oneDecimal(double value);
// Whole minutes and the remaining seconds: 7200 -> "120m 0s", 5707 -> "95m 7s".
QString minutesAndSeconds(qint64 seconds);

} // namespace tuvek::resultsformat
