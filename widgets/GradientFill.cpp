/*
 * A painted item that repaints on each colour change; both setters share the one colorsChanged
 * signal, so a binding on either property re-reads both colours.
 */
#include "widgets/GradientFill.h"

#include <QLinearGradient>
#include <QPainter>

namespace tuvek {

GradientFill::GradientFill(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Opaque, because the gradient fills every pixel of the item.
    setOpaquePainting(true);
}

void GradientFill::setStartColor(const QColor &c)
{
    if (c == m_start)
        return;
    m_start = c;
    emit colorsChanged();
    update();
}

void GradientFill::setEndColor(const QColor &c)
{
    if (c == m_end)
        return;
    m_end = c;
    emit colorsChanged();
    update();
}

void GradientFill::paint(QPainter *painter)
{
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}

} // namespace tuvek
