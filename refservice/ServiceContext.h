#pragma once

#include "Store.h"

#include <QDateTime>
#include <QDir>
#include <QString>

namespace tuvek::refservice {

struct ServiceOptions
{
    QString dataDir;
    int tokenLifetimeSeconds = 3600;
    int examMinutes = 120;
    int demoMinutes = 10;
    int graceSeconds = 30;         // a timed session closes this long after its duration
    int demoRetentionMinutes = 1440; // guest sessions and keys are dropped this long after their last use
    QString minVersion = QStringLiteral("1.0.0");
    QString latestVersion = QStringLiteral("1.0.0");
    QString downloadUrl = QStringLiteral("https://tuvekjamb.example/download");
    QString releaseNotes;
    bool forceUpdate = false;
    bool replaceSessionsAtStart = false;
    bool verbose = false;          // log every API request (method and path only) to stderr
    QString referralBase = QStringLiteral("https://tuvekjamb.example/r/");
};

// The service's clock: UTC plus an offset that tests may advance through the control endpoint.
class Clock
{
public:
    QDateTime now() const { return QDateTime::currentDateTimeUtc().addMSecs(m_offsetMs); }
    void advance(qint64 ms) { m_offsetMs += ms; }
    qint64 offsetMs() const { return m_offsetMs; }

private:
    qint64 m_offsetMs = 0;
};

// What every API area shares: the options (some may change at run time), the state and the clock.
class ServiceContext
{
public:
    explicit ServiceContext(ServiceOptions options) : m_options(std::move(options)) {}

    ServiceOptions &options() { return m_options; }
    const ServiceOptions &options() const { return m_options; }
    Store &store() { return m_store; }
    const Store &store() const { return m_store; }
    Clock &clock() { return m_clock; }
    QDateTime now() const { return m_clock.now(); }

    // The changes marked on the store reach the disk (see Store::commit).
    void persist() { m_store.commit(); }
    QString documentsDir() const { return QDir(m_options.dataDir).filePath(QStringLiteral("documents")); }

private:
    ServiceOptions m_options;
    Store m_store;
    Clock m_clock;
};

} // namespace tuvek::refservice
