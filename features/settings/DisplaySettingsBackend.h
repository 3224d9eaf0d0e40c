#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

namespace tuvek {

// The backend of the display settings dialog: text size and high contrast, applied at once through the
// theme, and the pace cue of timed examinations; all kept in the preferences store. When the store
// refuses, the choice still applies until the app closes and a notice says so. And the renderer, kept for
// the next start (chooseRenderer reads it then; a notice says when it could not be kept).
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
    // 0 automatic, 1 compatible (software), 2 hardware (RendererMode), as kept for the next start
    Q_PROPERTY(int renderer READ renderer WRITE setRenderer NOTIFY changed)
    Q_PROPERTY(QStringList rendererLabels READ rendererLabels CONSTANT)
public:
    explicit DisplaySettingsBackend(QObject *parent = nullptr);

    int textSize() const;
    void setTextSize(int size);
    bool highContrast() const;
    void setHighContrast(bool on);
    static QStringList textSizeLabels();
    bool paceCue() const;
    void setPaceCue(bool on);
    int renderer() const;
    void setRenderer(int mode);
    static QStringList rendererLabels();
    // The line under the renderer choice; `software`: this run draws with the software renderer.
    Q_INVOKABLE static QString rendererNote(bool software);

    static inline const QString notKeptText =
        QStringLiteral("Could not save the display settings. They apply until you close the app.");
    static inline const QString rendererNotKeptText =
        QStringLiteral("Could not save the graphics setting. The app starts as before.");

Q_SIGNALS:
    void changed();
};

} // namespace tuvek
