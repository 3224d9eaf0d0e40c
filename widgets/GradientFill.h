#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace tuvek {

// Fills its area with a linear gradient from the top-left corner (`startColor`) to the bottom-right
// corner (`endColor`).
class GradientFill : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY colorsChanged)
public:
    explicit GradientFill(QQuickItem *parent = nullptr);

    QColor startColor() const { return m_start; }
    QColor endColor() const { return m_end; }
    void setStartColor(const QColor &c);
    void setEndColor(const QColor &c);

    void paint(QPainter *painter) override;

signals:
    void colorsChanged();

private:
    QColor m_start;
    QColor m_end;
};

} // namespace tuvek
