#pragma once

#include "features/practice/PracticeSession.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tuvek {

// One start of a practice for a page's backend (its Qt parent, whose parent item is the page), shared by
// the setup page and the home screen's study entry: `starting` from the press on, the practice screen
// pushed when the server has started the session, and on its "active_session" refusal the offer to resume
// the unfinished session over the page. Nothing is opened or offered once the page is no longer shown.
class PracticeStarter : public QObject
{
    Q_OBJECT

public:
    // What became of a start.
    enum class Outcome {
        Dropped, // the page is gone or no longer shown: nothing opened, nothing said
        Opened,  // the practice screen was opened and has closed again
        Offered, // the unfinished session was offered for resuming and the offer has closed
        Failed,  // refused for another reason (failureText)
    };
    // Whether `starting` holds while the resume offer is open.
    enum class WhileOffering { Starting, Idle };

    // `shown`: whether the page is still the current screen.
    PracticeStarter(PracticeSession session, std::function<bool()> shown, WhileOffering whileOffering,
                    QObject *backend);

    bool starting() const { return m_starting; }
    // Set by start(); a caller that prepares a start first (loads what it needs) sets it earlier.
    void setStarting(bool starting);

    QCoro::Task<Outcome> start(QString mode, std::optional<qint64> practiceSetId, QString source, QString subject,
                               std::optional<int> year);
    // Why the last start failed, as the engine published it.
    QString failureText() const;

Q_SIGNALS:
    void startingChanged();

private:
    PracticeSession m_session;
    std::function<bool()> m_shown;
    WhileOffering m_whileOffering;
    bool m_starting = false;
};

} // namespace tuvek
