// Draws the brand logo into assets/logo.png (512 x 512, transparent corners).
// Build and run from the repository root:
//   g++ -std=c++20 -fPIC tools/logo/make_logo.cpp -o /tmp/make_logo $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_logo assets/logo.png
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("logo.png");
    const int side = 512;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Tile: rounded square on the brand gradient.
    QLinearGradient tile(0, 0, side, side);
    tile.setColorAt(0, QColor(0x1E, 0x3A, 0x8A));
    tile.setColorAt(1, QColor(0x3B, 0x5B, 0xA5));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0, 0, side, side), side * 0.22, side * 0.22);

    // A soft light band across the top for depth.
    QLinearGradient sheen(0, 0, 0, side * 0.5);
    sheen.setColorAt(0, QColor(255, 255, 255, 38));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), side * 0.22, side * 0.22);
    p.save();
    p.setClipPath(clip);
    p.fillRect(QRectF(0, 0, side, side * 0.5), sheen);
    p.restore();

    // The white "T": a crossbar and a stem with rounded ends.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(104, 112, 304, 72), 36, 36);
    p.drawRoundedRect(QRectF(220, 112, 72, 292), 36, 36);

    // The green badge with a check mark: the practice answer that scores.
    const QPointF badge(376, 372);
    p.setBrush(tile);
    p.drawEllipse(badge, 86, 86); // a ring of tile colour parts badge and stem
    p.setBrush(QColor(0x10, 0xB9, 0x81));
    p.drawEllipse(badge, 72, 72);
    QPen tick(Qt::white, 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tick);
    p.setBrush(Qt::NoBrush);
    QPainterPath check;
    check.moveTo(badge + QPointF(-34, 2));
    check.lineTo(badge + QPointF(-10, 26));
    check.lineTo(badge + QPointF(36, -24));
    p.drawPath(check);
    p.end();

    return image.save(out) ? 0 : 1;
}
