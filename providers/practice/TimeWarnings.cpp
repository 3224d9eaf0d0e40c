/*
 * Gives the "time is running out" warnings of a timed session, each at most once per session.
 * begin loads the moments already given for the session from the preferences store and marks any
 * moment the countdown has already passed; update then reports a moment only when the countdown
 * crosses it downwards. keep writes the given set back after each change, so a restart or a
 * countdown that jumps back up does not repeat a warning.
 */
#include "providers/practice/TimeWarnings.h"

#include "core/Preferences.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tuvek {

TimeWarnings::TimeWarnings(Preferences *store)
    : m_store(store)
{
}

void TimeWarnings::begin(const QString &sessionId, int secondsLeft)
{
    m_sessionId = sessionId;
    m_active = true;
    m_last = secondsLeft;
    load();
    bool changed = false;
    // Example: resuming with 450 seconds left marks 600 as given without a warning, while 300 is
    // still given when the countdown reaches it.
    for (int moment : moments) {
        if (secondsLeft <= moment && !m_given.contains(moment)) {
            m_given.insert(moment); // its moment has passed already
            changed = true;
        }
    }
    if (changed)
        keep();
}

void TimeWarnings::end()
{
    m_active = false;
    m_given.clear();
    m_sessionId.clear();
}

std::optional<int> TimeWarnings::update(int secondsLeft)
{
    if (!m_active)
        return std::nullopt;
    std::optional<int> due;
    for (int moment : moments) {
        // Needs the previous value above the moment, so a countdown that starts or jumps back
        // below a moment gives nothing. From 601 to 290 both moments are crossed; `moments` holds
        // 600 before 300, so `due` ends as 300.
        if (m_last > moment && secondsLeft <= moment && !m_given.contains(moment)) {
            m_given.insert(moment);
            due = moment; // the latest crossed moment wins
        }
    }
    m_last = secondsLeft;
    if (due)
        keep();
    return due;
}

void TimeWarnings::load()
{
    m_given.clear();
    Preferences *store = m_store ? m_store : Preferences::instance();
    const std::optional<QString> text = store->getString(storeKey);
    if (!text)
        return;
    const QJsonObject kept = QJsonDocument::fromJson(text->toUtf8()).object();
    // The store holds one record for one session; a record left by another session is ignored, and
    // this session starts with no given warnings.
    if (kept.value(QStringLiteral("session_id")).toString() != m_sessionId)
        return;
    for (const QJsonValue &v : kept.value(QStringLiteral("given")).toArray())
        m_given.insert(v.toInt());
}

void TimeWarnings::keep()
{
    QJsonArray given;
    for (int moment : moments)
        if (m_given.contains(moment))
            given.append(moment);
    // Overwrites the single key, so only the latest session's warnings are kept.
    const QJsonObject kept{{QStringLiteral("session_id"), m_sessionId}, {QStringLiteral("given"), given}};
    try {
        Preferences *store = m_store ? m_store : Preferences::instance();
        store->setString(storeKey, QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact)));
    } catch (const PreferencesException &e) {
        // The warnings still hold for this run; only a restart could repeat one.
        qWarning().noquote() << "[Practice] Could not keep the time warnings:" << e.message();
    }
}

} // namespace tuvek
