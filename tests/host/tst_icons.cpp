// The program's icons made from the logo by tools/icon/make_icons.py, read back by Qt's own readers.
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString sourceFile(const QString &path)
{
    return qEnvironmentVariable("TUVEK_SOURCE_DIR") + u'/' + path;
}

// The mean difference of the colour channels, weighted by alpha, and of alpha, between two images of one size.
double difference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * x.width() * x.height());
}

} // namespace

class IconsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_logo = QImage(sourceFile("assets/logo.png"));
        QVERIFY(!m_logo.isNull());
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start("python3", {sourceFile("tools/icon/make_icons.py"), sourceFile("assets/logo.png"), "--ico",
                               m_dir.filePath("icon.ico"), "--png", "48", m_dir.filePath("48.png")});
        QVERIFY(make.waitForFinished(120000));
        QCOMPARE(make.exitCode(), 0);
    }

    // Every size of the Windows icon reads back as the logo at that size: right size, colours in their
    // channels, rows the right way up, transparent corners.
    void windowsIconHoldsEverySize()
    {
        QImageReader reader(m_dir.filePath("icon.ico"), "ico");
        const QList<int> sides{16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
        QCOMPARE(reader.imageCount(), sides.size());
        QList<int> read;
        for (int i = 0; i < reader.imageCount(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(image.width(), image.height());
            read << image.width();
            const QImage expected = m_logo.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY2(difference(image, expected) < 6, qPrintable(QString::number(image.width())));
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        }
        std::sort(read.begin(), read.end());
        QCOMPARE(read, sides);
    }

    void linuxIconIsTheLogoAtItsSize()
    {
        const QImage image(m_dir.filePath("48.png"));
        QCOMPARE(image.size(), QSize(48, 48));
        QVERIFY(difference(image, m_logo.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)) < 6);
    }

private:
    QTemporaryDir m_dir;
    QImage m_logo;
};

QTEST_GUILESS_MAIN(IconsTest)
#include "tst_icons.moc"
