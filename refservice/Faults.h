#pragma once

#include <QJsonObject>
#include <QRandomGenerator>

namespace tuvek::refservice {

struct FaultSwitches
{
    int latencyMs = 0;        // added before every API reply
    double dropFraction = 0;  // connection closed without a reply
    double errorFraction = 0; // 5xx reply
    double stallFraction = 0; // reply held back for stallMs
    int stallMs = 35000;      // longer than the client's 30 s receive time-out
};

// Injected faults. Every random choice comes from one generator seeded at start (or by the control
// endpoint), so the same requests in the same order meet the same faults.
class Faults
{
public:
    enum class Fate { Serve, Drop, Fail, Stall };
    // How a refused value is named in the message: as the control request's key ("latency_ms") or as
    // the command-line flag ("--latency-ms").
    enum class Names { ControlKeys, Flags };

    // The switch keys `apply` takes besides "seed".
    static const QStringList &switchKeys();
    // The command-line flag of a key, without the leading "--": "latency-ms" for "latency_ms".
    static QString flagName(const QString &key) { return QString(key).replace(u'_', u'-'); }

    const FaultSwitches &switches() const { return m_switches; }
    void reseed(quint32 seed);
    Fate decide();
    int errorStatus(); // 500, 502 or 503

    // Applies the switches and "seed" present in `o`; returns false with a message for bad values and
    // then changes nothing. Millisecond switches take whole numbers only.
    bool apply(const QJsonObject &o, QString *error, Names names = Names::ControlKeys);
    QJsonObject toJson() const;

private:
    bool roll(double fraction);
    FaultSwitches m_switches;
    QRandomGenerator m_rng{1};
    quint32 m_seed = 1;
};

} // namespace tuvek::refservice
