#pragma once

#include "providers/results/PastResultsQuery.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// What the past-results and result-detail screens share: one of the app-wide history queries, loaded
// when the page is built and again whenever it is dropped (sign-out, a finished session) while shown.
// `state` is "loading", "error" or "data".
class HistoryBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("base of the history screens' backends")
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // The failure in words, and its technical text for support.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY changed)

public:
    QString state() const;
    QString errorText() const;
    QString errorDetail() const;
    // The error's "Try again".
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();

protected:
    HistoryBackend(PastResultsQuery *query, QObject *parent);
    PastResultsQuery *query() const { return m_query; }

private:
    PastResultsQuery *m_query;
};

} // namespace tuvek
