#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// The welcome screen's guest practice: starts a demo in the chosen mode; when the guest still has an
// unfinished demo it asks the screen to offer resuming it (`resumeOffered`), and resumes on acceptance.
// Every refusal ends in a notice with the controller's error text.
class WelcomeBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit WelcomeBackend(QObject *parent = nullptr);

    bool busy() const { return m_busy; }

    // A mode key from the demo sheet ("timed", "untimed", "untimed_solution"); an empty key starts nothing.
    Q_INVOKABLE void startDemo(const QString &mode);
    // The guest's answer to the resume offer.
    Q_INVOKABLE void resumeAnswered(bool resume);

Q_SIGNALS:
    void busyChanged();
    void resumeOffered();

private:
    QCoro::Task<> _startDemo(QString mode);
    QCoro::Task<> _resume();
    void _setBusy(bool busy);

    bool m_busy = false;
};

} // namespace tuvek
