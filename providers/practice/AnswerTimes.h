#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace tuvek {

// The answer times of the running session. An answer time travels as the local wall-clock time in
// ISO-8601 form without a zone (2026-03-02T09:00:00.123000), and the service keeps, per question, the
// answer with the later time. The wall clock's local reading may go back — a time zone changed between
// two runs, a daylight-saving fall-back, the clock corrected by hand — so a new answer to a question
// always gets a time later than every time already known for that question (this run's earlier
// answers, the outbox's records, the service's stored answers at adoption), whatever the clock says.
// Times are compared on the local time line as written, never as instants.
class AnswerTimes
{
public:
    // A new session: nothing is known.
    void clear() { m_latest.clear(); }
    // A time already recorded for the question; texts that are no date-time are ignored.
    void observe(qint64 questionId, const QString &text);
    // The time of a new answer to the question given at `now`: now's local reading, or 1 ms after the
    // latest known time of the question when that is not earlier.
    QString next(qint64 questionId, const QDateTime &now);

    // Microseconds on the local time line (date and time fields as written, no zone) of an answer time
    // text: with or without fraction; a text with a zone is read in the local zone. None when the text
    // is no date-time.
    static std::optional<qint64> localMicros(const QString &text);
    static QString format(qint64 localMicros);

private:
    QHash<qint64, qint64> m_latest; // question -> latest known time, in local microseconds
};

} // namespace tuvek
