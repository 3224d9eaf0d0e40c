#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace tuvek {

class Preferences;

// The "time is running out" warnings of a timed session, at 10 and at 5 minutes left. Each is given at
// most once per session: when the countdown crosses its moment. A session that starts or resumes
// already inside a warning's window does not get that warning (the candidate was warned before leaving,
// or sees the countdown), but still gets the later one when its moment comes. A countdown that jumps
// back up (a corrected clock, a resume with the server's clock) never repeats a warning, also after a
// restart of the app: the warnings given are kept in the preferences store under the session's id.
// Several moments crossed at once (the computer slept) give only the latest warning.
class TimeWarnings
{
public:
    static constexpr std::array<int, 2> moments{600, 300}; // seconds left, latest last
    static inline const QString storeKey = QStringLiteral("practice_time_warnings");

    // `store`: where given warnings are kept (the process-wide preferences store when none).
    explicit TimeWarnings(Preferences *store = nullptr);

    // A timed session starts or resumes with `secondsLeft`.
    void begin(const QString &sessionId, int secondsLeft);
    // No timed session runs (untimed, finished, left): nothing is given.
    void end();
    // The countdown now shows `secondsLeft`: the warning due, if any (then counted as given).
    std::optional<int> update(int secondsLeft);

    bool active() const { return m_active; }

private:
    void load();
    void keep();

    Preferences *m_store;
    QString m_sessionId;
    QSet<int> m_given;
    int m_last = 0;
    bool m_active = false;
};

} // namespace tuvek
