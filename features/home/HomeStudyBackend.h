#pragma once

#include "features/practice/PracticeStarter.h"
#include "models/results/WeakestSubject.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tuvek {

// The home screen's study entries: the candidate's unfinished drill of missed questions ("Drill: N
// questions left", opening the drill), and the weakest subject of their last three results with one action
// that starts an untimed practice in it (its most recent year of past questions; an unfinished session on
// the server is offered for resuming first, as on the setup screen).
class HomeStudyBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int drillLeft READ drillLeft NOTIFY drillChanged)
    Q_PROPERTY(QString drillText READ drillText NOTIFY drillChanged)
    Q_PROPERTY(bool hasWeakSubject READ hasWeakSubject NOTIFY weakChanged)
    Q_PROPERTY(QString weakSubject READ weakSubject NOTIFY weakChanged)
    Q_PROPERTY(QString weakDetail READ weakDetail NOTIFY weakChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    // The page is the current screen.
    Q_PROPERTY(bool active MEMBER m_active NOTIFY activeChanged)

public:
    explicit HomeStudyBackend(QObject *parent = nullptr);

    int drillLeft() const;
    QString drillText() const;
    bool hasWeakSubject() const { return m_weak.has_value(); }
    QString weakSubject() const { return m_weak ? m_weak->subject : QString(); }
    QString weakDetail() const { return m_weak ? m_weak->detail() : QString(); }
    bool starting() const { return m_starter.starting(); }

    Q_INVOKABLE void openDrill();
    Q_INVOKABLE void practiseWeakSubject();

Q_SIGNALS:
    void drillChanged();
    void weakChanged();
    void startingChanged();
    void activeChanged();
    // A practice this screen opened has closed (the home screen checks for an unfinished session again).
    void practiceClosed();

private:
    void loadHistory();
    void readHistory();
    QCoro::Task<> _practise(QString subject);

    std::optional<WeakestSubject> m_weak;
    bool m_active = true;
    PracticeStarter m_starter;
};

} // namespace tuvek
