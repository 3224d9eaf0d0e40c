#pragma once

#include "features/results/HistoryBackend.h"

#include <QVariantList>

namespace tuvek {

// The result-detail screen: one session of the history, found by its id in the detail screens' own copy
// of the list (no request of its own).
class ResultDetailBackend : public HistoryBackend
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString modeLabel READ modeLabel NOTIFY changed)
    Q_PROPERTY(QString totalScoreText READ totalScoreText NOTIFY changed)
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY changed)
    // {subject, countLine, scoreText} for every subject, total 0 included
    Q_PROPERTY(QVariantList subjects READ subjects NOTIFY changed)
    // "Time spent: 95m 7s", or empty without a duration
    Q_PROPERTY(QString timeSpent READ timeSpent NOTIFY changed)

public:
    explicit ResultDetailBackend(QObject *parent = nullptr);

    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &id);
    bool found() const { return result() != nullptr; }
    QString modeLabel() const;
    QString totalScoreText() const;
    QString summaryLine() const;
    QVariantList subjects() const;
    QString timeSpent() const;

private:
    const PastResult *result() const;

    QString m_sessionId;
};

} // namespace tuvek
