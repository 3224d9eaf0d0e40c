#pragma once

#include "models/accounts/VersionInfo.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>

namespace tuvek {

class Clock;

// The boot sequence of the splash screen: a 900 ms wait (restore of the saved sign-in runs meanwhile), the
// version gate, one 200 ms grace for a slow restore, then "/home" when signed in, else "/welcome". A forced
// update ends the sequence in its dialog. Every step ends silently when the splash screen is gone.
// Its waits run on a Clock (tests use a simulated one).
class SplashBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY updateRequiredChanged)
    Q_PROPERTY(QVariant updateInfo READ updateInfo NOTIFY updateRequiredChanged)

public:
    static constexpr std::chrono::milliseconds kStartWait{900};
    static constexpr std::chrono::milliseconds kRestoreGrace{200};

    explicit SplashBackend(QObject *parent = nullptr);

    // Every backend created afterwards waits on `clock`; nullptr returns to the system clock.
    static void setDefaultClock(Clock *clock);

    bool updateRequired() const { return m_update.has_value(); }
    QVariant updateInfo() const;

    // Starts the boot sequence; later calls do nothing.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void updateRequiredChanged();

private:
    QCoro::Task<> _boot();

    Clock *m_clock;
    std::optional<VersionInfo> m_update;
    bool m_started = false;
};

} // namespace tuvek
