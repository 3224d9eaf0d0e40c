/*
 * Turns the question times stored on this computer for one session into the time-analysis
 * properties. Setting sessionId, or setting finishedSession to true, triggers load(). load()
 * clears the current analysis and asks the records store asynchronously; a serial number drops
 * answers from a superseded request. The getters format the optional TimeAnalysis and return empty
 * values while none is held.
 */
#include "features/results/TimeAnalysisBackend.h"

#include "providers/results/FinishedSession.h"
#include "services/practice/PracticeRecords.h"

namespace tuvek {

namespace {
// A function-local static shared by every backend: null means the default PracticeRecords
// instance, and setRecords replaces it for all backends.
PracticeRecords *&recordsOverride()
{
    static PracticeRecords *records = nullptr;
    return records;
}
} // namespace

TimeAnalysisBackend::TimeAnalysisBackend(QObject *parent)
    : QObject(parent)
{
}

void TimeAnalysisBackend::setRecords(PracticeRecords *records)
{
    recordsOverride() = records;
}

void TimeAnalysisBackend::setSessionId(const QString &id)
{
    // Setting the same id again neither notifies nor reloads.
    if (id == m_sessionId)
        return;
    m_sessionId = id;
    Q_EMIT sessionIdChanged();
    load();
}

void TimeAnalysisBackend::setFinishedSession(bool on)
{
    if (on == m_finishedSession)
        return;
    m_finishedSession = on;
    // Setting false keeps the current session id. The flag's own notification comes only through
    // setSessionId, so a new id that equals the old one emits nothing.
    if (on)
        setSessionId(finishedsession::current().sessionId);
}

void TimeAnalysisBackend::load()
{
    // Each load takes a new number; a callback whose number is no longer current is ignored.
    const int serial = ++m_serial;
    // The previous session's analysis is dropped immediately, so nothing stale shows while the new
    // one loads; changed is emitted only if something was actually shown.
    if (m_analysis) {
        m_analysis.reset();
        Q_EMIT changed();
    }
    // With no id there is nothing to ask for, and available stays false.
    if (m_sessionId.isEmpty())
        return;
    PracticeRecords *records = recordsOverride() ? recordsOverride() : PracticeRecords::instance();
    records->loadTimes(m_sessionId, this, [this, serial](std::optional<QuestionTimes> times) {
        if (serial != m_serial)
            return;
        m_analysis = TimeAnalysis::of(times);
        // No signal is needed for a missing analysis: the clear above already emitted, or nothing
        // was shown.
        if (m_analysis)
            Q_EMIT changed();
    });
}

QVariantList TimeAnalysisBackend::subjects() const
{
    QVariantList out;
    if (!m_analysis)
        return out;
    for (const TimeAnalysis::SubjectTime &s : m_analysis->subjects) {
        // Singular for exactly one question: 1 gives "1 question", 3 gives "3 questions".
        out.append(QVariantMap{{QStringLiteral("subject"), s.subject},
                               {QStringLiteral("timeText"), TimeAnalysis::durationText(s.seconds)},
                               {QStringLiteral("questionsText"), s.questionsShown == 1
                                                                     ? QStringLiteral("1 question")
                                                                     : QStringLiteral("%1 questions").arg(s.questionsShown)}});
    }
    return out;
}

QString TimeAnalysisBackend::averageText() const
{
    return m_analysis ? QStringLiteral("%1 s per question").arg(m_analysis->averageSeconds) : QString();
}

QString TimeAnalysisBackend::targetText() const
{
    return m_analysis ? QStringLiteral("target %1 s").arg(m_analysis->targetSeconds) : QString();
}

QString TimeAnalysisBackend::totalText() const
{
    return m_analysis ? TimeAnalysis::durationText(m_analysis->totalSeconds) : QString();
}

QVariantList TimeAnalysisBackend::slowest() const
{
    QVariantList out;
    if (!m_analysis)
        return out;
    // Labels combine subject and question number, for example "Physics Q12", in the order the
    // analysis keeps.
    for (const TimeAnalysis::SlowQuestion &q : m_analysis->slowest)
        out.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("%1 Q%2").arg(q.subject).arg(q.number)},
                               {QStringLiteral("secondsText"), QStringLiteral("%1 s").arg(q.seconds)}});
    return out;
}

QVariantList TimeAnalysisBackend::seconds() const
{
    QVariantList out;
    // Copies the plain int lists into QVariantLists so the chart can read them in QML.
    if (m_analysis)
        for (int s : m_analysis->secondsInOrder)
            out.append(s);
    return out;
}

QVariantList TimeAnalysisBackend::subjectStarts() const
{
    QVariantList out;
    if (m_analysis)
        for (int s : m_analysis->subjectStarts)
            out.append(s);
    return out;
}

} // namespace tuvek
