#pragma once

#include "models/accounts/VersionInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>

namespace tuvek {

class AuthNotifier;
class Clock;

// The boot sequence of the splash screen: a 900 ms wait (restore of the saved sign-in and the version
// question run meanwhile; the 900 ms count from the program's start, but the screen stays its own 900 ms
// while the saved sign-in is still being read), the version gate, one 200 ms grace for a slow restore, then "/home" when signed in, else "/welcome". A forced
// update ends the sequence in its dialog. When the encrypted store cannot be read (a locked keyring, no
// Secret Service), the sequence stops at `storeFailure` and waits for the candidate: retry() reads the
// saved sign-in again and decides again, continueWithoutSignIn() goes to "/welcome". Every step ends
// silently when the splash screen is gone.
class SplashBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY updateRequiredChanged)
    Q_PROPERTY(QVariant updateInfo READ updateInfo NOTIFY updateRequiredChanged)
    Q_PROPERTY(QString storeFailure READ storeFailure NOTIFY storeFailureChanged)

public:
    static constexpr std::chrono::milliseconds kStartWait{900};
    static constexpr std::chrono::milliseconds kRestoreGrace{200};
    // How often the wait looks again whether the saved sign-in has been read.
    static constexpr std::chrono::milliseconds kRestorePoll{25};

    // The moment the program started, on `clock`: the splash's 900 ms count from there when its clock is
    // that one (none set: from the splash's start).
    static void setProgramStart(Clock *clock, std::chrono::microseconds at);

    explicit SplashBackend(QObject *parent = nullptr);

    // The clock the waits run on (the system clock unless set; tests use a simulated one) and the sign-in
    // state the decision reads (the app's holder unless set). Both are read when they are needed, so they
    // may be set after start() until the 900 ms have passed.
    void setClock(Clock *clock) { m_clock = clock; }
    // The clock of every splash page without one of its own (the screenshot tour holds the page with a
    // clock that stands still); none: the system clock.
    static void setDefaultClock(Clock *clock);
    void setAuthNotifier(AuthNotifier *notifier);

    bool updateRequired() const { return m_update.has_value(); }
    QVariant updateInfo() const;
    // "Your saved sign-in could not be read: " + the store's reason while the start waits for the
    // candidate's choice; empty otherwise.
    QString storeFailure() const { return m_storeFailure; }

    // Starts the boot sequence; later calls do nothing.
    Q_INVOKABLE void start();
    // After a store failure: reads the saved sign-in again, then decides as the boot does (a store that
    // still cannot be read shows the failure again). Does nothing otherwise.
    Q_INVOKABLE void retry();
    // After a store failure: goes on to "/welcome" as a visitor. Does nothing otherwise.
    Q_INVOKABLE void continueWithoutSignIn();

Q_SIGNALS:
    void updateRequiredChanged();
    void storeFailureChanged();

private:
    QCoro::Task<> _boot();
    // The sign-in decision; `restoreFirst` reads the saved sign-in again before deciding.
    QCoro::Task<> _decide(bool restoreFirst);
    void _setStoreFailure(const QString &reason);
    Clock *clock() const;
    AuthNotifier *notifier() const;
    // The time since the program started, when it was recorded on `clock`.
    static std::optional<std::chrono::microseconds> programStartedAt(const Clock *clock);

    Clock *m_clock = nullptr;
    QPointer<AuthNotifier> m_notifier;
    std::optional<VersionInfo> m_update;
    QString m_storeFailure;
    bool m_started = false;
};

} // namespace tuvek
