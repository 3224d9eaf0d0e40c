// Draws the diagrams that sample questions show. Usage: tuvek_refservice_diagrams <output folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

void save(const QString &dir, const QString &name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x11, 0x18, 0x27), 2));
    QFont f = p.font();
    f.setPixelSize(16);
    p.setFont(f);
    draw(p);
    p.end();
    img.save(dir + "/" + name);
}

void arrow(QPainter &p, QPointF a, QPointF b)
{
    p.drawLine(a, b);
    QLineF l(b, a);
    QLineF h1 = l, h2 = l;
    h1.setLength(10);
    h2.setLength(10);
    h1.setAngle(l.angle() + 25);
    h2.setAngle(l.angle() - 25);
    p.drawLine(h1);
    p.drawLine(h2);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);

    save(dir, "circle-radius-7.png", 260, 260, [](QPainter &p) {
        p.drawEllipse(QPointF(130, 130), 100, 100);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(130, 130), 3, 3);
        p.drawLine(QPointF(130, 130), QPointF(230, 130));
        p.drawText(QRectF(140, 100, 90, 24), Qt::AlignCenter, "7 cm");
    });
    save(dir, "right-triangle-6-8.png", 320, 260, [](QPainter &p) {
        const QPointF a(40, 220), b(280, 220), c(40, 40);
        p.drawPolygon(QPolygonF({a, b, c}));
        p.drawRect(QRectF(40, 200, 20, 20));
        p.drawText(QRectF(130, 225, 80, 24), Qt::AlignCenter, "8 cm");
        p.drawText(QRectF(0, 120, 40, 24), Qt::AlignCenter, "6 cm");
        p.drawText(QRectF(170, 110, 40, 24), Qt::AlignCenter, "?");
    });
    save(dir, "bar-chart-scores.png", 360, 280, [](QPainter &p) {
        const int counts[] = {3, 5, 6, 8, 2};
        const QPointF o(50, 240);
        arrow(p, o, QPointF(50, 20));
        arrow(p, o, QPointF(340, 240));
        for (int y = 0; y <= 8; y += 2) {
            p.drawLine(QPointF(45, 240 - y * 24), QPointF(50, 240 - y * 24));
            p.drawText(QRectF(10, 230 - y * 24, 30, 20), Qt::AlignRight, QString::number(y));
        }
        for (int i = 0; i < 5; ++i) {
            const QRectF bar(70 + i * 52, 240 - counts[i] * 24, 36, counts[i] * 24);
            p.fillRect(bar, QColor(0x1E, 0x3A, 0x8A));
            p.drawText(QRectF(bar.left(), 244, 36, 20), Qt::AlignCenter, QString::number(i + 1));
        }
        p.drawText(QRectF(250, 255, 100, 20), Qt::AlignRight, "mark");
    });
    save(dir, "circuit-12v-4ohm.png", 320, 220, [](QPainter &p) {
        p.drawLine(40, 60, 280, 60);
        p.drawLine(280, 60, 280, 180);
        p.drawLine(280, 180, 40, 180);
        p.drawLine(40, 180, 40, 130);
        p.drawLine(40, 60, 40, 110);
        p.drawLine(20, 110, 60, 110);                 // battery, long plate
        p.setPen(QPen(Qt::black, 5));
        p.drawLine(30, 130, 50, 130);                 // short plate
        p.setPen(QPen(Qt::black, 2));
        p.fillRect(QRectF(130, 48, 60, 24), Qt::white);
        p.drawRect(QRectF(130, 48, 60, 24));          // resistor
        p.drawText(QRectF(130, 20, 60, 24), Qt::AlignCenter, "4 Ω");
        p.drawText(QRectF(62, 108, 50, 24), Qt::AlignLeft, "12 V");
    });
    save(dir, "velocity-time.png", 340, 260, [](QPainter &p) {
        const QPointF o(50, 220);
        arrow(p, o, QPointF(50, 20));
        arrow(p, o, QPointF(320, 220));
        p.setPen(QPen(QColor(0xDC, 0x26, 0x26), 3));
        p.drawLine(o, QPointF(270, 60));
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawLine(QPointF(50, 60), QPointF(270, 60));
        p.drawLine(QPointF(270, 60), QPointF(270, 220));
        p.setPen(QPen(Qt::black, 2));
        p.drawText(QRectF(5, 50, 40, 20), Qt::AlignRight, "20");
        p.drawText(QRectF(255, 225, 30, 20), Qt::AlignCenter, "10");
        p.drawText(QRectF(55, 10, 120, 20), Qt::AlignLeft, "v (m/s)");
        p.drawText(QRectF(280, 230, 60, 20), Qt::AlignLeft, "t (s)");
    });
    save(dir, "heating-curve.png", 360, 260, [](QPainter &p) {
        const QPointF o(50, 220);
        arrow(p, o, QPointF(50, 20));
        arrow(p, o, QPointF(340, 220));
        const QPointF a(60, 200), b(130, 140), c(230, 140), d(300, 60);
        p.setPen(QPen(QColor(0x1E, 0x3A, 0x8A), 3));
        p.drawPolyline(QPolygonF({a, b, c, d}));
        p.setPen(QPen(Qt::black, 2));
        p.drawText(QRectF(a.x() - 5, a.y() + 2, 20, 20), Qt::AlignLeft, "A");
        p.drawText(QRectF(b.x() - 8, b.y() - 24, 20, 20), Qt::AlignLeft, "B");
        p.drawText(QRectF(c.x(), c.y() - 24, 20, 20), Qt::AlignLeft, "C");
        p.drawText(QRectF(d.x() + 4, d.y() - 10, 20, 20), Qt::AlignLeft, "D");
        p.drawText(QRectF(55, 10, 160, 20), Qt::AlignLeft, "temperature");
        p.drawText(QRectF(270, 230, 80, 20), Qt::AlignLeft, "time");
    });
    return 0;
}
