#pragma once

#include "models/practice/TimeAnalysis.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tuvek {

class PracticeRecords;

// The time analysis of a finished session, from the question times this computer kept (PracticeRecords):
// time per subject, the average seconds per question against the target, the five slowest questions and
// every question's seconds for the chart. `available` stays false (and nothing is shown) when the computer
// holds no complete log of the session. Set `sessionId`, or `finishedSession` for the session the results
// screen shows.
class TimeAnalysisBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(bool finishedSession READ finishedSession WRITE setFinishedSession NOTIFY sessionIdChanged)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    // {subject, timeText, questionsText}
    Q_PROPERTY(QVariantList subjects READ subjects NOTIFY changed)
    Q_PROPERTY(int averageSeconds READ averageSeconds NOTIFY changed)
    Q_PROPERTY(int targetSeconds READ targetSeconds NOTIFY changed)
    // "52 s per question", "target 40 s"
    Q_PROPERTY(QString averageText READ averageText NOTIFY changed)
    Q_PROPERTY(QString targetText READ targetText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    // {label: "Physics Q12", secondsText: "185 s"}, slowest first
    Q_PROPERTY(QVariantList slowest READ slowest NOTIFY changed)
    Q_PROPERTY(QVariantList seconds READ seconds NOTIFY changed)
    Q_PROPERTY(QVariantList subjectStarts READ subjectStarts NOTIFY changed)
    Q_PROPERTY(QStringList orderSubjects READ orderSubjects NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)

public:
    explicit TimeAnalysisBackend(QObject *parent = nullptr);

    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &id);
    bool finishedSession() const { return m_finishedSession; }
    void setFinishedSession(bool on);

    bool available() const { return m_analysis.has_value(); }
    QVariantList subjects() const;
    int averageSeconds() const { return m_analysis ? m_analysis->averageSeconds : 0; }
    int targetSeconds() const { return m_analysis ? m_analysis->targetSeconds : 0; }
    QString averageText() const;
    QString targetText() const;
    QString totalText() const;
    QVariantList slowest() const;
    QVariantList seconds() const;
    QVariantList subjectStarts() const;
    QStringList orderSubjects() const { return m_analysis ? m_analysis->orderSubjects : QStringList(); }
    QString summary() const { return m_analysis ? m_analysis->summary() : QString(); }

    // Tests and tools read another folder's records.
    static void setRecords(PracticeRecords *records);

Q_SIGNALS:
    void sessionIdChanged();
    void changed();

private:
    void load();

    QString m_sessionId;
    bool m_finishedSession = false;
    std::optional<TimeAnalysis> m_analysis;
    int m_serial = 0;
};

} // namespace tuvek
