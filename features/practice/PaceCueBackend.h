#pragma once

#include "features/practice/PracticeSession.h"
#include "providers/practice/PaceRule.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// The pace cue beside the timer of a timed examination: "On pace", "N questions behind" or "N ahead"
// (PaceCue: worked out again at most once per answer or per half minute of the countdown). Hidden in
// untimed modes, until the question count is known, and when the display settings turn it off.
// `spokenText` (what screen readers hear) changes only with the category.
class PaceCueBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // "on_pace", "behind" or "ahead"
    Q_PROPERTY(QString category READ category NOTIFY changed)
    Q_PROPERTY(QString spokenText READ spokenText NOTIFY spokenTextChanged)

public:
    explicit PaceCueBackend(QObject *parent = nullptr);

    bool shown() const;
    QString text() const;
    QString category() const;
    QString spokenText() const { return m_spokenText; }

Q_SIGNALS:
    void changed();
    void spokenTextChanged();

private:
    void update();

    PracticeSession m_session;
    PaceCue m_cue;
    QString m_sessionId;
    QString m_spokenText;
};

} // namespace tuvek
