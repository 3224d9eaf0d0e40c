// Draws the diagrams and pictures that sample questions show. Usage: tuvek_refservice_diagrams <output folder>
// Most are PNGs; one picture is a JPEG and one a GIF, so that the client meets those formats too (Qt reads
// GIF but does not write it: writeGif below does).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <map>
#include <utility>

namespace {

// Each image gets a fresh white ARGB canvas with antialiasing, a 2-pixel dark pen and 16-pixel
// text. The callback may change pen, brush or font freely because the painter is discarded
// afterwards. The file format follows the name's suffix, and a failed save is not reported.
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

// Draws the shaft from a to b and a head at b: two 10-pixel strokes pointing back toward a, each
// 25 degrees off the shaft. Because l runs from b to a, its copies start at the tip.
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

// Writes `image` as a GIF89a file: one frame, a global colour table of the image's colours (at most 256:
// draw without antialiasing), LZW-compressed. Returns false when the image has too many colours.
bool writeGif(const QImage &source, const QString &path)
{
    // In RGB32 each pixel is one 32-bit word. OR-ing in the full alpha byte below makes the
    // palette keys compare by colour alone.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> palette;
    QHash<QRgb, int> index;
    QList<int> pixels;
    pixels.reserve(image.width() * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            auto it = index.find(c);
            if (it == index.end()) {
                // The 257th distinct colour stops the whole write and returns false before any
                // file is touched.
                if (palette.size() == 256)
                    return false;
                // Indices follow first appearance in row order, so the top-left pixel's colour
                // gets index 0.
                it = index.insert(c, int(palette.size()));
                palette.append(c);
            }
            pixels.append(*it);
        }
    }
    // Finds the smallest power of two that holds the palette, with at least 2 entries. For
    // example, 3 colours give bits = 2 (4 entries), 17 colours give bits = 5 (32 entries), and a
    // single colour still gets 2 entries.
    int bits = 1; // the colour table holds 2^bits entries
    while ((1 << bits) < palette.size())
        ++bits;
    QByteArray out("GIF89a");
    const auto le16 = [&out](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    le16(image.width());
    le16(image.height());
    // The packed byte sets the global-table flag (0x80), a colour resolution of 8 bits (0x70) and
    // a table size of 2^bits in the low three bits as bits-1. It is followed by background index 0
    // and pixel aspect 0.
    out.append(char(0xF0 | (bits - 1))).append(char(0)).append(char(0));
    // The table is padded with black up to its declared 2^bits size.
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    // 0x2C starts the image descriptor. The frame sits at 0,0 and has the screen's size. The final
    // 0 means no local table and no interlacing.
    out.append(char(0x2C));
    le16(0);
    le16(0);
    le16(image.width());
    le16(image.height());
    out.append(char(0));

    // LZW, with the code size growing as the table fills and a clear code when it is full.
    const int minCodeSize = std::max(2, bits);
    // GIF needs a minimum code size of at least 2, even for two colours. The clear code is
    // 2^minCodeSize and the end code follows it. For example, with bits 4 the clear code is 16,
    // the end code 17, and the first new entry 18.
    const int clearCode = 1 << minCodeSize;
    out.append(char(minCodeSize));
    QByteArray data;
    quint32 buffer = 0;
    int buffered = 0;
    // Codes start one bit wider than the minimum to leave room for the clear and end codes.
    int codeSize = minCodeSize + 1;
    // Packs codes least-significant bit first, as GIF LZW requires, and moves out each full byte
    // at once. At most 7 + 12 bits are ever pending, which fits in 32.
    const auto put = [&](int code) {
        buffer |= quint32(code) << buffered;
        buffered += codeSize;
        while (buffered >= 8) {
            data.append(char(buffer & 0xFF));
            buffer >>= 8;
            buffered -= 8;
        }
    };
    // Maps (prefix code, next pixel index) to a new code. Single-pixel strings need no entries
    // because their codes are the pixel indices themselves.
    std::map<std::pair<int, int>, int> table;
    // maxCode is the last code in use, so the first new entry becomes clearCode + 2.
    int maxCode = clearCode + 1;
    put(clearCode);
    int current = -1;
    for (const int pixel : pixels) {
        // The first pixel starts the current string; nothing is emitted yet.
        if (current < 0) {
            current = pixel;
            continue;
        }
        // If the current string followed by this pixel is already known, the string grows and
        // nothing is written.
        const auto found = table.find({current, pixel});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        // Otherwise the current string's code is written and the extended string gets the next
        // code. When that code reaches 2^codeSize, later codes are one bit wider. For example,
        // with minCodeSize 4, codes are 5 bits wide until entry 32 is made, then 6.
        put(current);
        table[{current, pixel}] = ++maxCode;
        if (maxCode >= (1 << codeSize))
            ++codeSize;
        // 4095 is the largest 12-bit code, the GIF limit. There a clear code is written at the
        // current width, and the dictionary and code width start over.
        if (maxCode == 4095) {
            put(clearCode);
            table.clear();
            codeSize = minCodeSize + 1;
            maxCode = clearCode + 1;
        }
        current = pixel;
    }
    // Writes the code of the last pending string, then the end-of-information code.
    put(current);
    put(clearCode + 1);
    // Leftover bits are zero-padded into one last byte.
    if (buffered > 0)
        data.append(char(buffer & 0xFF));
    // The code stream is split into sub-blocks of at most 255 bytes, each preceded by its length
    // byte.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    // A zero-length block ends the image data, and 0x3B is the GIF trailer.
    out.append(char(0)).append(char(0x3B));

    QFile file(path);
    // A short write counts as failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        return false;
    // Closing flushes the data before Qt reads the file back below.
    file.close();
    // Read back with Qt's own GIF reader: every pixel must come back.
    return QImage(path).convertToFormat(QImage::Format_RGB32) == image;
}

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication rather than QCoreApplication, because drawing text with QPainter needs the
    // font system that a GUI application sets up.
    QGuiApplication app(argc, argv);
    // The output folder defaults to the current directory. mkpath also creates missing parents;
    // its result is not checked, so a failure shows up only as unsaved files.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);

    // A 100-pixel circle with a centre dot and a radius drawn to its right edge, labelled 7 cm;
    // the drawing is not to scale.
    save(dir, "circle-radius-7.png", 260, 260, [](QPainter &p) {
        p.drawEllipse(QPointF(130, 130), 100, 100);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(130, 130), 3, 3);
        p.drawLine(QPointF(130, 130), QPointF(230, 130));
        p.drawText(QRectF(140, 100, 90, 24), Qt::AlignCenter, "7 cm");
    });
    save(dir, "right-triangle-6-8.png", 320, 260, [](QPainter &p) {
        // The right angle is at a, marked by the small square. The 8 cm base and 6 cm height are
        // labelled, and the hypotenuse is marked "?".
        const QPointF a(40, 220), b(280, 220), c(40, 40);
        p.drawPolygon(QPolygonF({a, b, c}));
        p.drawRect(QRectF(40, 200, 20, 20));
        p.drawText(QRectF(130, 225, 80, 24), Qt::AlignCenter, "8 cm");
        p.drawText(QRectF(0, 120, 40, 24), Qt::AlignCenter, "6 cm");
        p.drawText(QRectF(170, 110, 40, 24), Qt::AlignCenter, "?");
    });
    save(dir, "bar-chart-scores.png", 360, 280, [](QPainter &p) {
        // The counts are bar heights at 24 pixels per unit, so the count of 8 reaches y = 48,
        // level with the top tick. Ticks run 0 to 8 in steps of 2.
        const int counts[] = {3, 5, 6, 8, 2};
        const QPointF o(50, 240);
        arrow(p, o, QPointF(50, 20));
        arrow(p, o, QPointF(340, 240));
        for (int y = 0; y <= 8; y += 2) {
            p.drawLine(QPointF(45, 240 - y * 24), QPointF(50, 240 - y * 24));
            p.drawText(QRectF(10, 230 - y * 24, 30, 20), Qt::AlignRight, QString::number(y));
        }
        for (int i = 0; i < 5; ++i) {
            // Bars are 36 pixels wide and start 52 apart from x = 70, so the fifth spans 278 to
            // 314, inside the x axis that ends at 340.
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
        // The battery sits in the gap left in the left wire between y 110 and 130: a long thin
        // plate above a short thick one.
        p.drawLine(20, 110, 60, 110);                 // battery, long plate
        p.setPen(QPen(Qt::black, 5));
        p.drawLine(30, 130, 50, 130);                 // short plate
        p.setPen(QPen(Qt::black, 2));
        // The white fill erases the top wire inside the resistor's box before its outline is
        // drawn.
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
        // The line from the origin to (270, 60) shows v rising from 0 to 20 m/s over 10 s. The
        // dashed lines drop from its end to both axes.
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

    // A photograph-like picture (gradients) as a JPEG: sunrise over a market. The sky's top half is one
    // flat colour (#6A2C91), which a check can look for on the screen.
    {
        // The three fills below cover rows 0–70, 70–140 and 140–200 across the full width, so none
        // of the unfilled buffer shows.
        QImage img(360, 200, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRectF(0, 0, 360, 70), QColor(0x6A, 0x2C, 0x91));
        QLinearGradient sky(0, 70, 0, 140);
        sky.setColorAt(0, QColor(0x6A, 0x2C, 0x91));
        sky.setColorAt(1, QColor(0xF2, 0x9E, 0x4C));
        p.fillRect(QRectF(0, 70, 360, 70), sky);
        QRadialGradient sun(QPointF(250, 140), 44);
        sun.setColorAt(0, QColor(0xFF, 0xF1, 0x9C));
        sun.setColorAt(1, QColor(0xF9, 0xB2, 0x34));
        p.setPen(Qt::NoPen);
        p.setBrush(sun);
        // The sun is drawn after the sky and before the ground, so the ground rectangle from y =
        // 140 hides its lower half and leaves a rising half disc.
        p.drawEllipse(QPointF(250, 140), 40, 40);
        p.fillRect(QRectF(0, 140, 360, 60), QColor(0x3D, 0x2B, 0x1F));
        p.setBrush(QColor(0x21, 0x16, 0x10));
        for (int i = 0; i < 5; ++i) { // stall roofs and posts
            // Stalls are 68 pixels apart, so the fifth starts at x = 292 and its roof ends at 342,
            // inside the 360-pixel width.
            const qreal x = 20 + i * 68;
            p.drawPolygon(QPolygonF({QPointF(x, 128), QPointF(x + 50, 128), QPointF(x + 42, 112), QPointF(x + 8, 112)}));
            p.drawRect(QRectF(x + 4, 128, 4, 22));
            p.drawRect(QRectF(x + 42, 128, 4, 22));
        }
        p.end();
        // JPEG quality 85; a failed save is not reported.
        img.save(dir + "/market-dawn.jpg", "JPEG", 85);
    }
    // A flat sign as a GIF: the market's gate sign on orange (#F26B1D), drawn without antialiasing so it
    // has few colours.
    {
        // The brown fill stays visible only as the 8-pixel border left around the orange panel.
        QImage img(240, 120, QImage::Format_RGB32);
        img.fill(QColor(0x4A, 0x2A, 0x12));
        QPainter p(&img);
        p.fillRect(QRect(8, 8, 224, 104), QColor(0xF2, 0x6B, 0x1D));
        QFont f = p.font();
        f.setPixelSize(30);
        f.setBold(true);
        // NoAntialias keeps the glyph pixels pure white. The picture then holds only brown, orange
        // and white, far under writeGif's 256-colour limit.
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(8, 14, 224, 44), Qt::AlignCenter, "MARKET");
        f.setPixelSize(24);
        p.setFont(f);
        p.drawText(QRect(8, 60, 224, 40), Qt::AlignCenter, "OPEN 6 AM");
        p.end();
        // Unlike the other images, a GIF that fails to write or to read back unchanged ends the
        // tool with exit code 1.
        if (!writeGif(img, dir + "/market-sign.gif")) {
            std::fprintf(stderr, "market-sign.gif could not be written\n");
            return 1;
        }
    }
    return 0;
}
