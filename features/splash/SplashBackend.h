#pragma once

#include "models/VersionInfo.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace tuvek {

// The boot sequence of the splash screen: a 900 ms wait (restore of the saved sign-in runs meanwhile), the
// version gate, one 200 ms grace for a slow restore, then "/home" when signed in, else "/welcome". A forced
// update ends the sequence in its dialog. Every step ends silently when the splash screen is gone.
class SplashBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY updateRequiredChanged)
    Q_PROPERTY(QVariant updateInfo READ updateInfo NOTIFY updateRequiredChanged)

public:
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds kStartWait{900};
    static constexpr std::chrono::milliseconds kRestoreGrace{200};

    explicit SplashBackend(QObject *parent = nullptr);

    // Every backend created afterwards waits through `sleep` (tests simulate time); an empty function
    // restores real timers.
    static void setDefaultSleep(Sleep sleep);
    void setSleep(Sleep sleep) { _sleep = std::move(sleep); }

    bool updateRequired() const { return _update.has_value(); }
    QVariant updateInfo() const;

    // Starts the boot sequence; later calls do nothing.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void updateRequiredChanged();

private:
    QCoro::Task<> _boot();

    Sleep _sleep;
    std::optional<VersionInfo> _update;
    bool _started = false;
};

} // namespace tuvek
