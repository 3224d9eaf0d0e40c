/*
 * Checks the host's pure rules, with no Windows calls, through Qt's data-driven tests: each
 * `_data` slot fills a table of rows and its twin slot runs once per row, comparing the function's
 * answer with the row's expected column. Texts are written as QString and handed over as
 * `std::u16string` through `units`, so lone surrogates and embedded NULs reach the functions
 * exactly as a Windows command line could hold them. The rules covered are argument conversion to
 * UTF-8 and its limits, how the program path and invalid arguments are treated, window placement
 * from DPI and work area, the dark-mode value, which messages mean a theme change, and exit codes.
 */
#include "rules/HostRules.h"

#include <QtTest>

using namespace tuvek::host;

// Registers the type with Qt's meta-type system so `QTest::addColumn` and `QFETCH` in the theme
// tests can carry it.
Q_DECLARE_METATYPE(std::optional<std::uint32_t>)

namespace {

// The length is passed explicitly rather than stopping at the first zero, so an embedded NUL or a
// lone surrogate stays in the copy and the function under test decides what to do with it.
std::u16string units(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

QString repeated(QChar c, int count)
{
    return QString(count, c);
}

const QString emoji = QString::fromUtf16(u"\U0001F4D8"); // two units: D83D DCD8

} // namespace

class HostRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void argument_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("expected");
        // The expected output of every row whose input has more than 32767 units of 'a': the
        // conversion stops after 32767 units.
        const QByteArray a32767(32767, 'a');
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ascii") << QStringLiteral("--api-base=http://127.0.0.1:8080") << QByteArray("--api-base=http://127.0.0.1:8080");
        QTest::newRow("yoruba") << QString::fromUtf16(u"Ṣàdé Ọláńrewájú") << QByteArray("Ṣàdé Ọláńrewájú");
        QTest::newRow("igbo, combining marks") << QString::fromUtf16(u"Ụ̀mụ̀ Ńnà Ọ̀kà") << QByteArray("Ụ̀mụ̀ Ńnà Ọ̀kà");
        QTest::newRow("hausa hooked letters") << QString::fromUtf16(u"ƙasa ɗan ƴaƴa Ɓauchi") << QByteArray("ƙasa ɗan ƴaƴa Ɓauchi");
        QTest::newRow("emoji pairs") << QString::fromUtf16(u"📘 🇳🇬 ok") << QByteArray("📘 🇳🇬 ok");
        // Any unpaired or misordered surrogate makes the whole argument empty, not just the bad
        // unit dropped, as these four rows expect.
        QTest::newRow("lone high surrogate") << (QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd")) << QByteArray();
        QTest::newRow("lone high surrogate at the end") << (QStringLiteral("ab") + QChar(0xDBFF)) << QByteArray();
        QTest::newRow("lone low surrogate") << (QStringLiteral("ab") + QChar(0xDC00) + QStringLiteral("cd")) << QByteArray();
        QTest::newRow("reversed pair") << (QString(QChar(0xDCD8)) + QChar(0xD83D)) << QByteArray();
        // The NUL ends the argument before the limit and before validation, so whatever follows it
        // is never read and cannot empty the result.
        QTest::newRow("embedded NUL ends the argument") << (QStringLiteral("abc") + QChar(0) + QStringLiteral("def")) << QByteArray("abc");
        QTest::newRow("invalid after NUL is not read") << (QStringLiteral("abc") + QChar(0) + QChar(0xD800)) << QByteArray("abc");
        QTest::newRow("32767 units") << repeated(u'a', 32767) << a32767;
        QTest::newRow("32768 units: the last is not read") << repeated(u'a', 32768) << a32767;
        QTest::newRow("40000 units") << repeated(u'a', 40000) << a32767;
        // The bad unit at position 32768 lies beyond the limit, so it is never read and the 32767
        // units before it survive.
        QTest::newRow("invalid beyond the limit is not read") << (repeated(u'a', 32767) + QChar(0xDC00)) << a32767;
        // 32765 units plus a two-unit pair is exactly 32767, so the pair fits whole; with 32766
        // units the limit falls between its halves, the high half is left unpaired and the whole
        // argument becomes empty.
        QTest::newRow("pair ending at the limit") << (repeated(u'a', 32765) + emoji) << (QByteArray(32765, 'a') + "📘");
        QTest::newRow("pair cut by the limit") << (repeated(u'a', 32766) + emoji) << QByteArray();
        QByteArray o32767;
        for (int i = 0; i < 32767; ++i)
            o32767 += "ọ";
        // Each letter here is one UTF-16 unit but three UTF-8 bytes, so the limit counts input
        // units, not output bytes: 32768 letters give 32767 letters, 98301 bytes.
        QTest::newRow("32767 letters of three bytes") << (repeated(QChar(0x1ECD), 32767) + QChar(0x1ECD)) << o32767;
    }

    void argument()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, expected);
        const std::string converted = argumentToUtf8(units(input));
        QCOMPARE(QByteArray::fromStdString(converted), expected);
    }

    // The encoder's boundaries, and failure told apart from an empty text.
    void strictConversion_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<QByteArray>("expected");
        // Sets success apart from failure: an empty input converts to an engaged empty string,
        // while a bad input gives no value at all.
        QTest::newRow("empty converts") << QString() << true << QByteArray();
        // Each pair of rows straddles a point where the UTF-8 length grows: one byte up to U+007F,
        // two to U+07FF, three to U+FFFF, four from U+10000 up to U+10FFFF.
        QTest::newRow("U+007F") << QString(QChar(0x7F)) << true << QByteArray("\x7F");
        QTest::newRow("U+0080") << QString(QChar(0x80)) << true << QByteArray("\xC2\x80");
        QTest::newRow("U+07FF") << QString(QChar(0x7FF)) << true << QByteArray("\xDF\xBF");
        QTest::newRow("U+0800") << QString(QChar(0x800)) << true << QByteArray("\xE0\xA0\x80");
        QTest::newRow("U+FFFF") << QString(QChar(0xFFFF)) << true << QByteArray("\xEF\xBF\xBF");
        QTest::newRow("U+10000") << (QString(QChar(0xD800)) + QChar(0xDC00)) << true << QByteArray("\xF0\x90\x80\x80");
        QTest::newRow("U+10FFFF") << (QString(QChar(0xDBFF)) + QChar(0xDFFF)) << true << QByteArray("\xF4\x8F\xBF\xBF");
        QTest::newRow("two highs") << (QString(QChar(0xD800)) + QChar(0xD800)) << false << QByteArray();
        QTest::newRow("lone low") << QString(QChar(0xDFFF)) << false << QByteArray();
    }

    void strictConversion()
    {
        QFETCH(QString, input);
        QFETCH(bool, converts);
        QFETCH(QByteArray, expected);
        const std::optional<std::string> converted = utf8FromUtf16(units(input));
        QCOMPARE(converted.has_value(), converts);
        // The bytes are compared only when a value came back, since a failed conversion has none.
        if (converted)
            QCOMPARE(QByteArray::fromStdString(*converted), expected);
    }

    void entryArgumentsDropTheProgramPath_data()
    {
        QTest::addColumn<QStringList>("commandLine");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing split") << QStringList() << QStringList();
        // The first entry is always dropped as the program path, whatever it looks like.
        QTest::newRow("program only") << QStringList{u"C:\\Program Files\\TUVEK\\tuvek_jamb_app.exe"_qs} << QStringList();
        QTest::newRow("arguments in order")
            << QStringList{u"tuvek_jamb_app.exe"_qs, u"--api-base"_qs, u"http://127.0.0.1:9000"_qs}
            << QStringList{u"--api-base"_qs, u"http://127.0.0.1:9000"_qs};
        // An argument that fails conversion becomes an empty string in its own place, so later
        // arguments keep their positions.
        QTest::newRow("an invalid argument stays in its place, empty")
            << QStringList{u"p.exe"_qs, u"one"_qs, QString(QChar(0xD800)), u"Ọ̀kà"_qs}
            << QStringList{u"one"_qs, QString(), u"Ọ̀kà"_qs};
        QTest::newRow("an empty argument stays") << QStringList{u"p.exe"_qs, QString(), u"x"_qs}
                                                 << QStringList{QString(), u"x"_qs};
    }

    void entryArgumentsDropTheProgramPath()
    {
        QFETCH(QStringList, commandLine);
        QFETCH(QStringList, expected);
        // Stands in for the system's splitter: one UTF-16 string per entry, program path first.
        std::vector<std::u16string> split;
        for (const QString &argument : commandLine)
            split.push_back(units(argument));
        QStringList arguments;
        for (const std::string &argument : entryArguments(split))
            arguments << QString::fromStdString(argument);
        QCOMPARE(arguments, expected);
    }

    // The logical placement scaled by the monitor's DPI, on a monitor large enough for it.
    void placement_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QRect>("expected");
        // Position and size are scaled by dpi / 96 with the fraction dropped: at 120 dpi, 10
        // becomes 12.5 and is truncated to 12, while 1280 becomes exactly 1600.
        QTest::newRow("96 dpi (100 %)") << 96u << QRect(10, 10, 1280, 720);
        QTest::newRow("120 dpi (125 %), truncated") << 120u << QRect(12, 12, 1600, 900);
        QTest::newRow("144 dpi (150 %)") << 144u << QRect(15, 15, 1920, 1080);
        QTest::newRow("168 dpi (175 %), truncated") << 168u << QRect(17, 17, 2240, 1260);
        QTest::newRow("192 dpi (200 %)") << 192u << QRect(20, 20, 2560, 1440);
        QTest::newRow("72 dpi, truncated") << 72u << QRect(7, 7, 960, 540);
        // A DPI of 0 is scaled as 96.
        QTest::newRow("unknown DPI counts as 96") << 0u << QRect(10, 10, 1280, 720);
    }

    void placement()
    {
        QFETCH(unsigned, dpi);
        QFETCH(QRect, expected);
        // A 3840 x 2160 area at the origin holds even the largest scaled window, 20 + 2560 by 20 +
        // 1440, so these rows test scaling alone.
        const WindowPlacement p = windowPlacement(dpi, WindowPlacement{0, 0, 3840, 2160});
        QCOMPARE(QRect(p.x, p.y, p.width, p.height), expected);
    }

    // DPI × work area: the window never larger than the work area and never starting off it.
    void placementInWorkArea_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("expected");
        const QRect laptop(0, 0, 1920, 1032);      // 1920 x 1080, taskbar of 48 px at the bottom
        const QRect laptop150(0, 0, 1920, 1008);   // the same at 150 %: the taskbar is 72 px
        QTest::newRow("100 % on a 1080p laptop: fits") << 96u << laptop << QRect(10, 10, 1280, 720);
        QTest::newRow("150 % on a 1080p laptop: as large as the work area")
            << 144u << laptop150 << QRect(0, 0, 1920, 1008);
        QTest::newRow("125 % on a 1080p laptop: fits") << 120u << laptop << QRect(12, 12, 1600, 900);
        QTest::newRow("175 % on a 1080p laptop: both sides cut")
            << 168u << QRect(0, 0, 1920, 996) << QRect(0, 0, 1920, 996);
        // The window is shifted back inside rather than shrunk when it only overruns: 10 + 720 =
        // 730 exceeds 728, so y becomes 728 - 720 = 8 and the height stays 720.
        QTest::newRow("100 % on 1366 x 768 with a 40 px taskbar: moved up, size kept")
            << 96u << QRect(0, 0, 1366, 728) << QRect(10, 8, 1280, 720);
        QTest::newRow("125 % on 1366 x 768: the work area") << 120u << QRect(0, 0, 1366, 728)
                                                           << QRect(0, 0, 1366, 728);
        // A side longer than the work area's is cut to that side and starts at the area's edge,
        // while the other side is kept.
        QTest::newRow("100 % on 1280 x 720 with a taskbar: width kept, height cut")
            << 96u << QRect(0, 0, 1280, 680) << QRect(0, 0, 1280, 680);
        // A start left of or above the work area is moved to its edge: x 10 is below 62, so it
        // becomes 62.
        QTest::newRow("taskbar on the left: starts at the work area's edge")
            << 96u << QRect(62, 0, 1858, 1080) << QRect(62, 10, 1280, 720);
        QTest::newRow("taskbar at the top") << 144u << QRect(0, 72, 2560, 1528) << QRect(15, 72, 1920, 1080);
        QTest::newRow("200 % on 2560 x 1600: wider than the work area")
            << 192u << QRect(0, 0, 2560, 1540) << QRect(0, 20, 2560, 1440);
        // Work areas at negative coordinates follow the same rule: 10 + 1280 passes the right edge
        // at 0, so x becomes 0 - 1280 = -1280.
        QTest::newRow("a monitor left of the primary one")
            << 96u << QRect(-1920, 0, 1920, 1040) << QRect(-1280, 10, 1280, 720);
        // `QRect()` has zero width and height, so the area passed is empty and the placement is
        // the scaled one only.
        QTest::newRow("no work area known: scaled only") << 144u << QRect() << QRect(15, 15, 1920, 1080);
    }

    void placementInWorkArea()
    {
        QFETCH(unsigned, dpi);
        QFETCH(QRect, workArea);
        QFETCH(QRect, expected);
        const WindowPlacement area{workArea.x(), workArea.y(), workArea.width(), workArea.height()};
        const WindowPlacement p = windowPlacement(dpi, area);
        QCOMPARE(QRect(p.x, p.y, p.width, p.height), expected);
        // Enforces the containment rule on every row with a known work area, not just the expected
        // numbers.
        if (!workArea.isEmpty())
            QVERIFY(workArea.contains(QRect(p.x, p.y, p.width, p.height)));
    }

    void theme_data()
    {
        QTest::addColumn<std::optional<std::uint32_t>>("appsUseLightTheme");
        QTest::addColumn<std::optional<std::uint32_t>>("expected");
        // The result is the attribute to set, the inverse of the light-theme value: 0 gives 1, and
        // any non-zero value gives 0; an unreadable value gives none, so nothing is set.
        QTest::newRow("unreadable: no change") << std::optional<std::uint32_t>() << std::optional<std::uint32_t>();
        QTest::newRow("0: dark") << std::optional<std::uint32_t>(0) << std::optional<std::uint32_t>(1);
        QTest::newRow("1: light") << std::optional<std::uint32_t>(1) << std::optional<std::uint32_t>(0);
        QTest::newRow("2: light") << std::optional<std::uint32_t>(2) << std::optional<std::uint32_t>(0);
        QTest::newRow("all bits: light") << std::optional<std::uint32_t>(0xFFFFFFFFu) << std::optional<std::uint32_t>(0);
    }

    void theme()
    {
        QFETCH(std::optional<std::uint32_t>, appsUseLightTheme);
        QFETCH(std::optional<std::uint32_t>, expected);
        QCOMPARE(darkModeValue(appsUseLightTheme), expected);
    }

    void themeChange_data()
    {
        QTest::addColumn<unsigned>("message");
        QTest::addColumn<QString>("settingName");
        QTest::addColumn<bool>("expected");
        QTest::newRow("app mode switched") << 0x001Au << u"ImmersiveColorSet"_qs << true;
        QTest::newRow("other setting") << 0x001Au << u"Environment"_qs << false;
        // The setting name must match exactly: an empty name or one in another case does not count
        // as a theme change.
        QTest::newRow("setting change without a name") << 0x001Au << QString() << false;
        QTest::newRow("name in other case") << 0x001Au << u"immersivecolorset"_qs << false;
        // This message counts on its own, with no setting name.
        QTest::newRow("colourisation changed") << 0x0320u << QString() << true;
        QTest::newRow("theme changed (visual style) is not it") << 0x031Au << u"ImmersiveColorSet"_qs << false;
        QTest::newRow("size") << 0x0005u << QString() << false;
    }

    void themeChange()
    {
        QFETCH(unsigned, message);
        QFETCH(QString, settingName);
        QFETCH(bool, expected);
        QCOMPARE(meansThemeChange(message, units(settingName)), expected);
    }

    // Both failure outcomes share exit code 1; only a normal close gives 0.
    void exitCodes()
    {
        QCOMPARE(exitCode(HostOutcome::Closed), 0);
        QCOMPARE(exitCode(HostOutcome::WindowFailed), 1);
        QCOMPARE(exitCode(HostOutcome::ViewFailed), 1);
    }
};

QTEST_GUILESS_MAIN(HostRulesTest)
#include "tst_host_rules.moc"
