#include "Faults.h"

#include "Replies.h"

#include <type_traits>

namespace tuvek::refservice {

const QStringList &Faults::switchKeys()
{
    static const QStringList keys{"latency_ms", "drop_fraction", "error_fraction", "stall_fraction", "stall_ms"};
    return keys;
}

void Faults::reseed(quint32 seed)
{
    m_rng.seed(seed);
    m_seed = seed;
}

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
    if (roll(m_switches.dropFraction))
        return Fate::Drop;
    if (roll(m_switches.errorFraction))
        return Fate::Fail;
    if (roll(m_switches.stallFraction))
        return Fate::Stall;
    return Fate::Serve;
}

int Faults::errorStatus()
{
    static const int statuses[] = {500, 502, 503};
    return statuses[m_rng.bounded(3)];
}

namespace {

QString displayName(const char *key, Faults::Names names)
{
    const QString k = QLatin1String(key);
    return names == Faults::Names::Flags ? QStringLiteral("--") + Faults::flagName(k) : k;
}

// Takes an optional number from 0 to `max` out of `o` into `target` (left alone when the key is
// absent); false with a message naming the key and `rule` otherwise. An integral target takes whole
// numbers only: 12.5 ms is refused rather than cut to 12 (or to 0).
template <typename T>
bool take(const QJsonObject &o, const char *key, double max, const char *rule, Faults::Names names, T &target,
          QString *error)
{
    if (!o.contains(QLatin1String(key)))
        return true;
    const QJsonValue v = o.value(QLatin1String(key));
    const bool whole = !std::is_integral_v<T> || isInteger(v);
    if (!v.isDouble() || !whole || v.toDouble() < 0 || v.toDouble() > max) {
        *error = QStringLiteral("%1 must be %2.").arg(displayName(key, names), QLatin1String(rule));
        return false;
    }
    if constexpr (std::is_integral_v<T>)
        target = v.toInt();
    else
        target = v.toDouble();
    return true;
}

} // namespace

bool Faults::apply(const QJsonObject &o, QString *error, Names names)
{
    const char *fraction = "a number from 0 to 1";
    const char *millis = "a whole number of milliseconds from 0 to 600000";
    FaultSwitches next = m_switches;
    if (!take(o, "drop_fraction", 1, fraction, names, next.dropFraction, error)
        || !take(o, "error_fraction", 1, fraction, names, next.errorFraction, error)
        || !take(o, "stall_fraction", 1, fraction, names, next.stallFraction, error)
        || !take(o, "latency_ms", 600000, millis, names, next.latencyMs, error)
        || !take(o, "stall_ms", 600000, millis, names, next.stallMs, error))
        return false;
    if (o.contains("seed")) {
        if (!o.value("seed").isDouble()) {
            *error = QStringLiteral("%1 must be a number.").arg(displayName("seed", names));
            return false;
        }
        reseed(quint32(o.value("seed").toInteger()));
    }
    m_switches = next;
    return true;
}

QJsonObject Faults::toJson() const
{
    return {{"latency_ms", m_switches.latencyMs}, {"drop_fraction", m_switches.dropFraction},
            {"error_fraction", m_switches.errorFraction}, {"stall_fraction", m_switches.stallFraction},
            {"stall_ms", m_switches.stallMs}, {"seed", qint64(m_seed)}};
}

} // namespace tuvek::refservice
