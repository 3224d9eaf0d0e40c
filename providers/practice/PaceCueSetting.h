#pragma once

#include <QObject>
#include <QString>

namespace tuvek {

class Preferences;

// Whether the timed examination shows its pace cue beside the timer: on unless the candidate turned it off
// in the display settings; kept in the preferences store as "display_pace_cue" ("true" / "false").
class PaceCueSetting : public QObject
{
    Q_OBJECT
public:
    static inline const QString storeKey = QStringLiteral("display_pace_cue");

    // The app-wide setting over the process-wide preferences store.
    static PaceCueSetting *instance();
    // `store` defaults to the process-wide preferences store.
    explicit PaceCueSetting(Preferences *store = nullptr, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    // Applies at once; throws PreferencesException when the store refuses (the choice then applies until
    // the program ends).
    void setEnabled(bool on);

Q_SIGNALS:
    void changed();

private:
    Preferences *m_store;
    bool m_enabled = true;
};

} // namespace tuvek
