/*
 * Derives the card's scale, the fade and the words' slide from one clamped progress value,
 * computed again on each read.
 */
#include "features/splash/SplashEntrance.h"

#include <QPointF>
#include <QtGlobal>

namespace tuvek {

SplashEntrance::SplashEntrance(QObject *parent)
    : QObject(parent)
    , m_easeOut(QEasingCurve::BezierSpline)
{
    m_easeOut.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
}

void SplashEntrance::setProgress(qreal progress)
{
    progress = qBound<qreal>(0, progress, 1);
    // Adding 1 to both sides keeps qFuzzyCompare usable near zero, where it only matches exact
    // equality.
    if (qFuzzyCompare(progress + 1, m_progress + 1))
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

qreal SplashEntrance::cardScale() const
{
    return 0.75 + 0.25 * m_cubicOut.valueForProgress(m_progress);
}

qreal SplashEntrance::fade() const
{
    return m_easeOut.valueForProgress(qMin<qreal>(1, m_progress / 0.6));
}

qreal SplashEntrance::slide() const
{
    // At progress 0.675, t is 0.5, so the slide is 0.3 times one minus OutCubic(0.5).
    const qreal t = qBound<qreal>(0, (m_progress - 0.35) / 0.65, 1);
    return 0.3 * (1 - m_cubicOut.valueForProgress(t));
}

} // namespace tuvek
