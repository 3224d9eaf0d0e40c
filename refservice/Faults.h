#pragma once

#include <QJsonObject>
#include <QRandomGenerator>

namespace tuvek::refservice {

// Injected faults. Every random choice comes from one generator seeded at start (or by the control
// endpoint), so the same requests in the same order meet the same faults.
class Faults
{
public:
    enum class Fate { Serve, Drop, Fail, Stall };

    int latencyMs = 0;        // added before every API reply
    double dropFraction = 0;  // connection closed without a reply
    double errorFraction = 0; // 5xx reply
    double stallFraction = 0; // reply held back for stallMs
    int stallMs = 35000;      // longer than the client's 30 s receive time-out

    void reseed(quint32 seed) { m_rng.seed(seed); m_seed = seed; }
    Fate decide();
    int errorStatus(); // 500, 502 or 503

    // Applies the fault keys of a control request; returns false with a message for bad values.
    bool apply(const QJsonObject &o, QString *error);
    QJsonObject toJson() const;

private:
    bool roll(double fraction);
    QRandomGenerator m_rng{1};
    quint32 m_seed = 1;
};

} // namespace tuvek::refservice
