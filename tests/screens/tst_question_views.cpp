// The question views' rules: text preparation (markdown images, escaping, image addresses), the option
// looks and what screen readers hear of them, and the countdown.
#include "features/practice/widgets/PracticeLook.h"
#include "features/practice/widgets/QuestionText.h"

#include <QTest>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include "support/QmlErrorGate.h"

using namespace tuvek;

namespace {
// The origin given to root-relative addresses. It has no trailing slash, so "/img/q1.png" becomes
// the origin followed directly by the path.
const QUrl kBase(QStringLiteral("https://api.example.ng"));
// The tail every image tag made from markdown ends with, after its alt attribute; rows append it
// to their expected text.
const QString kStyle = QStringLiteral(" style=\"max-width:100%;height:auto;display:block;margin:8px 0;\"/>");
}

class QuestionViewsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void prepare_data();
    void prepare();
    void preparedImageAddresses_data();
    void preparedImageAddresses();
    void optionStates();
    void optionNames_data();
    void optionNames();
    void timer_data();
    void timer();
};

// html says whether the prepared text is to be shown as rich text. Rows where only alternative
// text remains still expect true.
void QuestionViewsTest::prepare_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("html");
    // Empty and whitespace-only input both give empty plain text.
    QTest::newRow("empty") << "" << "" << false;
    QTest::newRow("only spaces") << "   \n " << "" << false;
    QTest::newRow("plain text stays plain") << "What is 2 + 2?" << "What is 2 + 2?" << false;
    // A '<' followed by a space or a digit does not start a tag, so the text stays plain.
    QTest::newRow("less-than and a space is not HTML") << "x < y and 3 <4" << "x < y and 3 <4" << false;
    QTest::newRow("comparisons are not tags") << "If x<y and y>z" << "If x<y and y>z" << false;
    QTest::newRow("a tag makes HTML") << "Water is H<sub>2</sub>O" << "Water is H<sub>2</sub>O" << true;
    // A markdown image turns the text into HTML, and a path starting with one '/' is joined to the
    // origin.
    QTest::newRow("root-relative image gets the origin")
        << "![graph](/img/q1.png)"
        << "<img src=\"https://api.example.ng/img/q1.png\" alt=\"graph\"" + kStyle << true;
    // Spaces inside the brackets are trimmed from the address, and empty alternative text still
    // gives an alt attribute.
    QTest::newRow("absolute image kept, address trimmed")
        << "![]( http://cdn.example.ng/a.png )"
        << "<img src=\"http://cdn.example.ng/a.png\" alt=\"\"" + kStyle << true;
    // Quotes in the alternative text become &quot; so they cannot end the attribute.
    QTest::newRow("quote in alternative text")
        << "![say \"hi\"](https://x.ng/a.png)"
        << "<img src=\"https://x.ng/a.png\" alt=\"say &quot;hi&quot;\"" + kStyle << true;
    // Text without HTML of its own keeps its meaning around an image.
    QTest::newRow("text around an image is escaped, lines kept")
        << "If x<y and y>z\nthen ![d](/d.png) & so on"
        << "If x&lt;y and y&gt;z<br/>then <img src=\"https://api.example.ng/d.png\" alt=\"d\"" + kStyle
               + " &amp; so on"
        << true;
    // Worked example: "?w=1&h=\"2\"" becomes "?w&#61;1&amp;h&#61;&quot;2&quot;". '=' is escaped as
    // well, so no attribute-like text survives inside a value.
    QTest::newRow("address is escaped inside the tag")
        << "![a](https://x.ng/a.png?w=1&h=\"2\")"
        << "<img src=\"https://x.ng/a.png?w&#61;1&amp;h&#61;&quot;2&quot;\" alt=\"a\"" + kStyle << true;
    // Input that already holds a tag is kept as written around the image, not escaped.
    QTest::newRow("service HTML around an image is kept")
        << "<b>Look</b> ![a](https://x.ng/a.png)"
        << "<b>Look</b> <img src=\"https://x.ng/a.png\" alt=\"a\"" + kStyle << true;
    // "src=" inside a value of a tag made here is not a second address: the picture stays.
    QTest::newRow("service HTML, address with src= in its query")
        << "<b>Look</b> ![a](https://x.ng/a.png?src=1)"
        << "<b>Look</b> <img src=\"https://x.ng/a.png?src&#61;1\" alt=\"a\"" + kStyle << true;
    // The same '=' escaping applies to alternative text, so src="x" there cannot be read as an
    // address.
    QTest::newRow("service HTML, alternative text with src=")
        << "<b>Look</b> ![src=\"x\"](https://x.ng/a.png)"
        << "<b>Look</b> <img src=\"https://x.ng/a.png\" alt=\"src&#61;&quot;x&quot;\"" + kStyle << true;
    // Only http(s) and inline data images load.
    QTest::newRow("file image is not loaded") << "See ![map](file:///etc/passwd)" << "See map" << true;
    // Each of these images is replaced by its alternative text alone, yet the result is still
    // marked HTML.
    QTest::newRow("qrc image is not loaded") << "![logo](qrc:/Tuvek/assets/logo.png)" << "logo" << true;
    // Neither a path without a leading slash nor a "//host" address is joined to the origin, and
    // neither is loaded.
    QTest::newRow("relative image is not loaded") << "![a](images/q1.png)" << "a" << true;
    QTest::newRow("protocol-relative image is not loaded") << "![a](//evil.ng/a.png)" << "a" << true;
    // The '=' padding is escaped as &#61; in the tag; the address test below shows the parser
    // reads it back as '='.
    QTest::newRow("data image is inline")
        << "![dot](data:image/png;base64,iVBORw0KGgo=)"
        << "<img src=\"data:image/png;base64,iVBORw0KGgo&#61;\" alt=\"dot\"" + kStyle << true;
    // The whole tag is removed, leaving both spaces that surrounded it, hence "A  B".
    QTest::newRow("service img tag with a file address is dropped")
        << "<p>A <img src='file:///etc/hosts' width=\"10\"> B</p>" << "<p>A  B</p>" << true;
    // Tag names match case-insensitively. The tag name keeps its case while the address is
    // rewritten as a lower-case, double-quoted src.
    QTest::newRow("service img tag with a root-relative address gets the origin")
        << "<p><IMG SRC=\"/d/1.png\" width=\"40\"></p>"
        << "<p><IMG src=\"https://api.example.ng/d/1.png\" width=\"40\"></p>" << true;
    QTest::newRow("upper-case tags are HTML") << "<P>Hi</P>" << "<P>Hi</P>" << true;
    // When an img tag has two addresses, in any case or quoting, the whole tag is dropped, even
    // though the first address would load.
    QTest::newRow("second address in an img tag drops the picture")
        << "<img src=\"https://x.ng/t.png\" SRC='file:///etc/hosts'>" << "" << true;
    QTest::newRow("unquoted second address drops the picture")
        << "<p><img src=\"https://x.ng/t.png\" src=file:///etc/hosts>B</p>" << "<p>B</p>" << true;
    // background attributes are removed from both table and cell, whatever their case, and the
    // other attributes stay.
    QTest::newRow("table and cell backgrounds are not loaded")
        << "<table background=\"file:///etc/a.png\"><tr><td BACKGROUND='qrc:/b.png' width=\"3\">1</td></tr></table>"
        << "<table><tr><td width=\"3\">1</td></tr></table>" << true;
    // Only the url(...) value is replaced, by none; the other declarations in the style stay.
    QTest::newRow("CSS pictures are not loaded")
        << "<p style=\"color:red;background-image:url(file:///etc/a.png)\">x</p>"
        << "<p style=\"color:red;background-image:none\">x</p>" << true;
    QTest::newRow("service img tag with https stays")
        << "<img src=\"https://x.ng/t.png\">" << "<img src=\"https://x.ng/t.png\">" << true;
    // Taking a tag or an attribute out must not leave a new, unchecked picture behind.
    QTest::newRow("a dropped tag joining the text around it")
        << "<p><im<img>g src=\"file:///etc/passwd\"></p>" << "<p></p>" << true;
    // Removing background=\"y\" would join "sr" and "c=" into a new src attribute, so the picture
    // is dropped as well.
    QTest::newRow("a dropped background joining an address")
        << "<p><img sr background=\"y\"c=\"file:///e\"></p>" << "<p></p>" << true;
    // The service's &amp; is read as '&' and escaped again once, so it stays &amp; rather than
    // becoming &amp;amp;.
    QTest::newRow("service img tag address is escaped once")
        << "<img src=\"https://x.ng/t.png?a=1&amp;b=2\">" << "<img src=\"https://x.ng/t.png?a&#61;1&amp;b&#61;2\">"
        << true;
}

// What rich text loads: every picture of the prepared text, as Qt's HTML parser reads its address.
void QuestionViewsTest::preparedImageAddresses_data()
{
    // Addresses are compared in document order, as QTextImageFormat::name() gives them after Qt
    // has resolved every entity.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("markdown image with a query")
        << "![a](https://x.ng/a.png?w=1&h=\"2\")" << QStringList{"https://x.ng/a.png?w=1&h=\"2\""};
    // The markdown address ends at the first ')', so it is "…?f=url(x". It is not taken for a CSS
    // url() and stays loadable.
    QTest::newRow("address with url( inside service HTML")
        << "<b>L</b> ![a](https://x.ng/a.png?f=url(x)" << QStringList{"https://x.ng/a.png?f=url(x"};
    // A url( with no closing bracket leaves the style untouched, and the img tag after it is
    // neither cut nor lost.
    QTest::newRow("CSS picture without its closing bracket leaves the tag whole")
        << "<p style=\"background:url(x\"><img src=\"https://x.ng/t.png\"></p>" << QStringList{"https://x.ng/t.png"};
    QTest::newRow("inline data image keeps its padding")
        << "![dot](data:image/png;base64,iVBORw0KGgo=)" << QStringList{"data:image/png;base64,iVBORw0KGgo="};
    QTest::newRow("markdown image with a query inside service HTML")
        << "<b>L</b> ![a](https://x.ng/a.png?w=1&h=2)" << QStringList{"https://x.ng/a.png?w=1&h=2"};
    QTest::newRow("address with src= inside service HTML")
        << "<b>L</b> ![src=x](https://x.ng/a.png?src=1)" << QStringList{"https://x.ng/a.png?src=1"};
    // The root-relative address gets the origin, and the parser reads &amp; as '&'.
    QTest::newRow("service img tag with an escaped ampersand")
        << "<p><img src=\"/t.png?a=1&amp;b=2\"></p>" << QStringList{"https://api.example.ng/t.png?a=1&b=2"};
    // The parser decodes numeric references, decimal and hex alike, into "ab", so the check
    // applies to the address as loaded.
    QTest::newRow("numeric references in a service address")
        << "<img src=\"https://x.ng/&#97;&#x62;.png\">" << QStringList{"https://x.ng/ab.png"};
}

// Requires HTML output, lays it out in a QTextDocument and collects every image fragment across
// all blocks, so an extra or missing picture fails the comparison.
void QuestionViewsTest::preparedImageAddresses()
{
    QFETCH(QString, input);
    QFETCH(QStringList, addresses);
    const PreparedText p = prepareQuestionText(input, kBase);
    QVERIFY(p.html);
    QTextDocument document;
    document.setHtml(p.text);
    QStringList loaded;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                loaded << it.fragment().charFormat().toImageFormat().name();
    QCOMPARE(loaded, addresses);
}

// Compares the exact prepared string and the HTML flag for each row.
void QuestionViewsTest::prepare()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(bool, html);
    const PreparedText p = prepareQuestionText(input, kBase);
    QCOMPARE(p.text, text);
    QCOMPARE(p.html, html);
}

// The selected background is the primary colour at about 8% opacity, checked within 0.01.
void QuestionViewsTest::optionStates()
{
    QCOMPARE(optionStateName(OptionState::Idle), QStringLiteral("OptionState.idle"));
    QCOMPARE(optionStateName(OptionState::Wrong), QStringLiteral("OptionState.wrong"));
    const QColor primary(0x1E, 0x3A, 0x8A);
    const OptionColors idle = optionColors(OptionState::Idle, primary);
    QCOMPARE(idle.background, QColor(Qt::white));
    QCOMPARE(idle.border, QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(idle.badgeLetter, QColor(0x61, 0x61, 0x61));
    const OptionColors selected = optionColors(OptionState::Selected, primary);
    QCOMPARE(selected.border, primary);
    QCOMPARE(selected.badge, primary);
    QVERIFY(qAbs(selected.background.alphaF() - 0.08) < 0.01);
    QCOMPARE(optionColors(OptionState::Correct, primary).border, QColor(0x43, 0xA0, 0x47));
    QCOMPARE(optionColors(OptionState::Wrong, primary).background, QColor(0xFF, 0xEB, 0xEE));
}

// Worked example of the name: "Option B, two, selected, correct". "selected" comes only when
// chosen and before the verdict, and idle and selected states add no verdict word.
void QuestionViewsTest::optionNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("name");
    using S = OptionState::Value;
    QTest::newRow("idle") << "carefully considered" << int(S::Idle) << false << "Option B, carefully considered";
    QTest::newRow("selected") << "carefully considered" << int(S::Selected) << true
                              << "Option B, carefully considered, selected";
    QTest::newRow("correct, not chosen") << "two" << int(S::Correct) << false << "Option B, two, correct";
    QTest::newRow("correct and chosen") << "two" << int(S::Correct) << true << "Option B, two, selected, correct";
    QTest::newRow("wrong") << "two" << int(S::Wrong) << true << "Option B, two, selected, wrong";
    // What is read is the text, not its tags, entities or pictures.
    QTest::newRow("html") << "3 m/s<sup>2</sup> &amp; <b>more</b>" << int(S::Idle) << false << "Option B, 3 m/s2 & more";
    // A markdown picture is read by its alternative text.
    QTest::newRow("picture with alternative text") << "![a right angle](/img/a.png) here" << int(S::Idle) << false
                                                   << "Option B, a right angle here";
    // Runs of spaces and line breaks collapse to one space, and the ends are trimmed.
    QTest::newRow("spaces collapse") << "  one\n\n two " << int(S::Idle) << false << "Option B, one two";
    // Empty text leaves out its part, with no empty segment between commas.
    QTest::newRow("no text") << "" << int(S::Selected) << true << "Option B, selected";
}

// The state column is an int and is cast back to OptionState::Value. The letter is always "B".
void QuestionViewsTest::optionNames()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(bool, chosen);
    QFETCH(QString, name);
    QCOMPARE(optionAccessibleName(QStringLiteral("B"), text, OptionState::Value(state), chosen), name);
}

// With a 7200 s exam: above 600 s the timer uses the primary colour, from 600 down to 61 it is
// orange, and at 60 or below it is red. The fraction is remaining/7200, capped at 1.0 (9000 gives
// 1.0). Minutes are not limited to two digits ("150:00"). Spoken text drops a zero part except in
// "0 seconds", and uses the singular for 1.
void QuestionViewsTest::timer_data()
{
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("color");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("spoken");  // the timer's words for screen readers, to the second
    QTest::newRow("full exam") << 7200 << "120:00" << "#1e3a8a" << 1.0 << "120 minutes";
    QTest::newRow("above the exam") << 9000 << "150:00" << "#1e3a8a" << 1.0 << "150 minutes";
    QTest::newRow("601 is primary") << 601 << "10:01" << "#1e3a8a" << 601.0 / 7200 << "10 minutes 1 second";
    QTest::newRow("600 is orange") << 600 << "10:00" << "#f57c00" << 600.0 / 7200 << "10 minutes";
    QTest::newRow("61 is orange") << 61 << "01:01" << "#f57c00" << 61.0 / 7200 << "1 minute 1 second";
    QTest::newRow("60 is red") << 60 << "01:00" << "#e53935" << 60.0 / 7200 << "1 minute";
    QTest::newRow("last seconds") << 59 << "00:59" << "#e53935" << 59.0 / 7200 << "59 seconds";
    QTest::newRow("last second") << 1 << "00:01" << "#e53935" << 1.0 / 7200 << "1 second";
    QTest::newRow("zero") << 0 << "00:00" << "#e53935" << 0.0 << "0 seconds";
}

// Colours are compared through name(), the lower-case "#rrggbb" form, and the fraction within
// 1e-9.
void QuestionViewsTest::timer()
{
    QFETCH(int, remaining);
    QFETCH(QString, text);
    QFETCH(QString, color);
    QFETCH(double, fraction);
    QFETCH(QString, spoken);
    QCOMPARE(formatRemaining(remaining), text);
    QCOMPARE(timeLeftText(remaining), spoken);
    QCOMPARE(timerColor(remaining, QColor(0x1E, 0x3A, 0x8A)).name(), color);
    QVERIFY(qAbs(timerFraction(remaining, 7200) - fraction) < 1e-9);
}

// A GUI application: reading HTML for the spoken names lays out a text document.
TUVEK_QML_TEST_MAIN(QuestionViewsTest)
#include "tst_question_views.moc"
