#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tuvek {

// The welcome screen's guest practice: starts a demo in the chosen mode; when the guest still has an
// unfinished demo it offers to resume it (the shared resume-session dialog over the page it belongs to)
// and resumes on acceptance. Every refusal ends in a notice with the controller's error text.
class WelcomeBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The page is the current screen (bound to its StackView status); a leaving page shows and opens
    // nothing after a wait.
    Q_PROPERTY(bool active MEMBER m_active NOTIFY activeChanged)

public:
    explicit WelcomeBackend(QObject *parent = nullptr);

    bool busy() const { return m_busy; }

    // A mode key from the demo sheet ("timed", "untimed", "untimed_solution"); an empty key starts nothing.
    Q_INVOKABLE void startDemo(const QString &mode);

Q_SIGNALS:
    void busyChanged();
    void activeChanged();

private:
    QCoro::Task<> _startDemo(QString mode);
    void _setBusy(bool busy);

    bool m_busy = false;
    bool m_active = true;
};

} // namespace tuvek
