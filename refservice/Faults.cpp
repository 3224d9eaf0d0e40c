#include "Faults.h"

namespace tuvek::refservice {

bool Faults::roll(double fraction)
{
    if (fraction <= 0)
        return false;
    if (fraction >= 1)
        return true;
    return m_rng.generateDouble() < fraction;
}

Faults::Fate Faults::decide()
{
    // One draw per switch in a fixed order keeps the sequence reproducible whatever is switched on.
    if (roll(dropFraction))
        return Fate::Drop;
    if (roll(errorFraction))
        return Fate::Fail;
    if (roll(stallFraction))
        return Fate::Stall;
    return Fate::Serve;
}

int Faults::errorStatus()
{
    static const int statuses[] = {500, 502, 503};
    return statuses[m_rng.bounded(3)];
}

bool Faults::apply(const QJsonObject &o, QString *error)
{
    auto fraction = [&](const char *key, double &target) {
        if (!o.contains(key))
            return true;
        const QJsonValue v = o.value(key);
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 1) {
            *error = QStringLiteral("%1 must be a number from 0 to 1.").arg(key);
            return false;
        }
        target = v.toDouble();
        return true;
    };
    auto millis = [&](const char *key, int &target) {
        if (!o.contains(key))
            return true;
        const QJsonValue v = o.value(key);
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 600000) {
            *error = QStringLiteral("%1 must be a number of milliseconds from 0 to 600000.").arg(key);
            return false;
        }
        target = v.toInt();
        return true;
    };
    Faults next = *this;
    if (!fraction("drop_fraction", next.dropFraction) || !fraction("error_fraction", next.errorFraction)
        || !fraction("stall_fraction", next.stallFraction) || !millis("latency_ms", next.latencyMs)
        || !millis("stall_ms", next.stallMs))
        return false;
    if (o.contains("seed")) {
        if (!o.value("seed").isDouble()) {
            *error = QStringLiteral("seed must be a number.");
            return false;
        }
        next.reseed(quint32(o.value("seed").toInteger()));
    }
    *this = next;
    return true;
}

QJsonObject Faults::toJson() const
{
    return {{"latency_ms", latencyMs}, {"drop_fraction", dropFraction}, {"error_fraction", errorFraction},
            {"stall_fraction", stallFraction}, {"stall_ms", stallMs}, {"seed", qint64(m_seed)}};
}

} // namespace tuvek::refservice
