#include "Faults.h"

#include <type_traits>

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

namespace {

// Takes an optional number from 0 to `max` out of a control request into `target` (left alone when
// the key is absent); false with a message naming the key and `rule` otherwise.
template <typename T>
bool take(const QJsonObject &o, const char *key, double max, const char *rule, T &target, QString *error)
{
    if (!o.contains(key))
        return true;
    const QJsonValue v = o.value(key);
    if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > max) {
        *error = QStringLiteral("%1 must be %2.").arg(QLatin1String(key), QLatin1String(rule));
        return false;
    }
    if constexpr (std::is_integral_v<T>)
        target = v.toInt();
    else
        target = v.toDouble();
    return true;
}

} // namespace

bool Faults::apply(const QJsonObject &o, QString *error)
{
    const char *fraction = "a number from 0 to 1";
    const char *millis = "a number of milliseconds from 0 to 600000";
    Faults next = *this;
    if (!take(o, "drop_fraction", 1, fraction, next.dropFraction, error)
        || !take(o, "error_fraction", 1, fraction, next.errorFraction, error)
        || !take(o, "stall_fraction", 1, fraction, next.stallFraction, error)
        || !take(o, "latency_ms", 600000, millis, next.latencyMs, error)
        || !take(o, "stall_ms", 600000, millis, next.stallMs, error))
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
