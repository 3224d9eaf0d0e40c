#pragma once

#include "ServiceProcess.h"

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tuvek::test {

// The app's real window against the reference service started as a child process, with a freshly
// signed-up candidate signed in: what the whole-program test and the screen benchmark drive. Each step
// returns false on failure and leaves the reason in failure().
class ExamDriver
{
public:
    ExamDriver();
    ~ExamDriver();

    // Starts the service, signs up a candidate, opens the app's window and signs the candidate in.
    bool open(const QStringList &serviceArgs = {});
    // Drives a window the program opened itself (a whole program run by a benchmark) instead; the
    // service is then someone else's, so faults() and storedSession() are not available.
    void attach(QQuickWindow *window) { m_window = window; }
    // Signs in through the account service once the sign-in holder has settled.
    bool signIn(const QString &phone, const QString &password);
    // From the home screen through the setup page to the first question of a new session.
    bool startFromSetup(const QString &mode, const QString &subject, int year);
    // Presses the letter key of `letter` and waits until the controller holds it as the answer.
    bool answer(const QString &letter, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Presses N and waits for another question.
    bool next();
    // On the last question: presses N, which marks the last subject completed.
    bool finishLastSubject();
    // Presses S, then Y in the submit dialog, and waits for the results screen.
    bool submitWithKeys();
    // Presses S and Y with subjects left, then Y in "Submit anyway?", and waits for the results screen.
    bool submitEarlyWithKeys();
    // Presses N on an unanswered question, which shows its solution, then `key` to go on; waits for the
    // next question.
    bool passRevealWith(Qt::Key key);
    // Rests the mouse on the practice screen's item called `name` until its tooltip shows.
    bool hover(const QString &name);
    // Waits until every answer has been acknowledged by the service.
    bool waitAllSent(int timeoutMs);
    // Switches the service's injected faults (its control endpoint), e.g. {"drop_fraction": 1}.
    bool faults(const QJsonObject &switches);

    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    ServiceProcess &service() { return m_service; }
    // A property of the practice screen's backend.
    QVariant exam(const char *property) const;
    // True on the last question of the last subject.
    bool onLastQuestion() const;
    // The candidate's newest session as the service stored it.
    QJsonObject storedSession() const;
    QString failure() const { return m_failure; }

private:
    QObject *backend(const char *className) const;
    bool settled() const;
    bool fail(const QString &why);

    ServiceProcess m_service;
    QTemporaryDir m_folder;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QString m_failure;
};

// Waits, running the event loop, until `done` holds or `timeoutMs` passes.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);

} // namespace tuvek::test
