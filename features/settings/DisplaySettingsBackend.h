#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

namespace tuvek {

// The backend of the display settings dialog: text size and high contrast, applied at once through the
// theme, and the pace cue of timed examinations; all kept in the preferences store. When the store
// refuses, the choice still applies until the app closes and a notice says so.
class DisplaySettingsBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // 0 small, 1 normal, 2 large, 3 extra large (AppTheme::TextSize)
    Q_PROPERTY(int textSize READ textSize WRITE setTextSize NOTIFY changed)
    Q_PROPERTY(bool highContrast READ highContrast WRITE setHighContrast NOTIFY changed)
    Q_PROPERTY(QStringList textSizeLabels READ textSizeLabels CONSTANT)
    // The pace cue beside the timer of a timed examination.
    Q_PROPERTY(bool paceCue READ paceCue WRITE setPaceCue NOTIFY changed)
public:
    explicit DisplaySettingsBackend(QObject *parent = nullptr);

    int textSize() const;
    void setTextSize(int size);
    bool highContrast() const;
    void setHighContrast(bool on);
    static QStringList textSizeLabels();
    bool paceCue() const;
    void setPaceCue(bool on);

    static inline const QString notKeptText =
        QStringLiteral("Could not save the display settings. They apply until you close the app.");

Q_SIGNALS:
    void changed();
};

} // namespace tuvek
