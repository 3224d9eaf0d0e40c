#pragma once

#include "features/results/HistoryBackend.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace tuvek {

// The past-results screen: the cards of the finished sessions and the score trend above them.
class PastResultsBackend : public HistoryBackend
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // Totals out of 400, oldest first; dates likewise.
    Q_PROPERTY(QVariantList trendTotals READ trendTotals NOTIFY changed)
    Q_PROPERTY(QStringList trendDates READ trendDates NOTIFY changed)
    // {subject, scores: [number or null per session]}: scores out of 100.
    Q_PROPERTY(QVariantList trendSubjects READ trendSubjects NOTIFY changed)
    Q_PROPERTY(QString trendSummary READ trendSummary NOTIFY changed)

public:
    explicit PastResultsBackend(QObject *parent = nullptr);

    // {sessionId, modeLabel, totalScoreText, dateText, correctLine, chips, flagText}
    QVariantList cards() const;
    QVariantList trendTotals() const;
    QStringList trendDates() const;
    QVariantList trendSubjects() const;
    QString trendSummary() const;

    Q_INVOKABLE void open(const QString &sessionId);
    Q_INVOKABLE void startPractice();

    static QVariantMap cardOf(const PastResult &result);
};

} // namespace tuvek
