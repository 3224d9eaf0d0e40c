#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tuvek {

// The splash page's entrance timeline: one progress value from 0 to 1 over 1100 ms, from which the
// logo card's scale, the shared fade and the words' slide are derived. The page animates `progress`
// linearly; the easing of each part lives here.
class SplashEntrance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int duration READ duration CONSTANT)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(qreal cardScale READ cardScale NOTIFY progressChanged)
    Q_PROPERTY(qreal fade READ fade NOTIFY progressChanged)
    Q_PROPERTY(qreal slide READ slide NOTIFY progressChanged)
public:
    explicit SplashEntrance(QObject *parent = nullptr);

    static constexpr int kDuration = 1100;
    int duration() const { return kDuration; }
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);

    // Grows from 0.75 to 1 over the whole run, easing out (cubic).
    qreal cardScale() const;
    // Fades in during the first 60 % of the run, easing out.
    qreal fade() const;
    // Fraction of the words' own height below their place: 0.3 until 35 % of the run, then up to 0
    // by the end, easing out (cubic).
    qreal slide() const;

Q_SIGNALS:
    void progressChanged();

private:
    qreal m_progress = 0;
    QEasingCurve m_cubicOut{QEasingCurve::OutCubic};
    QEasingCurve m_easeOut;
};

} // namespace tuvek
