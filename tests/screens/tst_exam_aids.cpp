// The examination aids and display settings: the calculator (a table of key sequences, and keys typed
// into its panel never reaching the page), the time warnings in simulated time, the warning notice,
// the text size and high contrast kept across restarts, and the theme's contrast ratios.
#include "core/Preferences.h"
#include "features/settings/DisplaySettingsBackend.h"
#include "providers/practice/Calculator.h"
#include "providers/practice/LocalSession.h"
#include "providers/practice/SessionClock.h"
#include "shell/AppStartup.h"
#include "shell/QmlModule.h"
#include "support/FakeClock.h"
#include "widgets/AppTheme.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace std::chrono;

namespace {

// Each sRGB channel is made linear: values at or below 0.04045 are divided by 12.92, others give
// ((v+0.055)/1.055)^2.4. The channels are then weighted 0.2126, 0.7152 and 0.0722, so white gives
// 1 and black gives 0.
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// WCAG 2.1 contrast ratio of two opaque colours.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter luminance goes on top whatever the argument order. For white on black this gives
    // (1+0.05)/(0+0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A timed session of 120 minutes with `secondsLeft` left at adoption.
std::unique_ptr<LocalSession> timedSession(const Clock *clock, int secondsLeft, const QString &mode = "timed",
                                           const QString &id = "S1")
{
    // Only one subject is set. The session starts as if the server had already used up part of the
    // 120 minutes.
    LocalSession::Facts facts;
    facts.sessionId = id;
    facts.mode = mode;
    facts.subjectOrder = {"English"};
    facts.subject = "English";
    facts.examDurationMinutes = 120;
    // Elapsed time is the full duration minus what is left. With secondsLeft 700 that is 7200 −
    // 700 = 6500 seconds.
    facts.serverElapsed = seconds(120 * 60 - secondsLeft);
    return std::make_unique<LocalSession>(clock, facts);
}

// Types each character as a key press on the window.
void typeKeys(QWindow *window, const char *keys)
{
    // Sends one key click per character until the terminating NUL.
    for (; *keys; ++keys)
        QTest::keyClick(window, *keys);
}

// Collects the first argument of each timeWarning emission in the order they arrived. For example,
// {600, 300} means the 10-minute warning came before the 5-minute one.
QList<int> warningsOf(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &call : spy)
        out.append(call.at(0).toInt());
    return out;
}

} // namespace

class TestExamAids : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A single engine holds the registered QML module and is reused by every create call.
    std::unique_ptr<QQmlApplicationEngine> m_engine;

    std::unique_ptr<QObject> create(const QByteArray &qml)
    {
        QQmlComponent component(m_engine.get());
        // The qrc URL gives the inline QML a base URL and a name used in error messages.
        component.setData(qml, QUrl("qrc:/Tuvek/test/ExamAids.qml"));
        std::unique_ptr<QObject> object(component.create());
        // On failure the component's errors are printed and an empty pointer is returned, which
        // the callers' QVERIFY then rejects.
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

private slots:
    void initTestCase()
    {
        // The application is prepared and the module registered on the engine once, before any QML
        // is created.
        prepareApplication();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        ensureQmlModule(*m_engine);
    }

    void calculator_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        // + - * / = as typed; % percent, r square root, n sign change, C clear, E clear entry, < backspace
        QTest::newRow("digits") << "123" << "123";
        QTest::newRow("leading zeros") << "007" << "7";
        // The result must read 0.3, not the binary-floating-point tail of 0.1+0.2.
        QTest::newRow("0.1 + 0.2") << "0.1+0.2=" << "0.3";
        QTest::newRow("0.1 * 3") << "0.1*3=" << "0.3";
        // Keys are worked out left to right as pressed: 2+3 gives 5, then *4 gives 20.
        QTest::newRow("no precedence") << "2+3*4=" << "20";
        QTest::newRow("chain shows running result") << "2+3*" << "5";
        // 10−4=6, 6/3=2, 2*5=10, 10+1=11.
        QTest::newRow("long chain") << "10-4/3*5+1=" << "11";
        // A second operator replaces the first, so 5*2 gives 10.
        QTest::newRow("operator replaced") << "5+*2=" << "10";
        QTest::newRow("negative result") << "3-8=" << "-5";
        QTest::newRow("third") << "1/3=" << "0.3333333333";
        QTest::newRow("division by zero") << "5/0=" << "Error";
        QTest::newRow("division by zero in a chain") << "8/0+" << "Error";
        QTest::newRow("error ignores keys") << "5/0=7+1=" << "Error";
        QTest::newRow("C leaves the error") << "5/0=C7" << "7";
        QTest::newRow("CE leaves the error") << "5/0=E" << "0";
        QTest::newRow("CE keeps the running result") << "5+3E2=" << "7";
        QTest::newRow("C clears everything") << "5+3C2=" << "2";
        // Percent after + or − is taken of the running result: 10% of 200 is 20, so 200+20=220.
        // The discount row gives 200−20=180.
        QTest::newRow("percent of running result") << "200+10%=" << "220";
        QTest::newRow("percent discount") << "200-10%=" << "180";
        // After ×, percent is a plain fraction: 10% becomes 0.1, and 50*0.1=5.
        QTest::newRow("percent with times") << "50*10%=" << "5";
        QTest::newRow("percent alone") << "25%" << "0.25";
        QTest::newRow("percent then chain") << "200+10%+" << "220";
        QTest::newRow("square root") << "81r" << "9";
        QTest::newRow("roots in a sum") << "9r+16r=" << "7";
        QTest::newRow("root of a negative") << "4nr" << "Error";
        QTest::newRow("sign while typing") << "5n" << "-5";
        QTest::newRow("sign twice") << "5nn" << "5";
        QTest::newRow("sign of a result") << "2+3=n" << "-5";
        QTest::newRow("sign of zero") << "n" << "0";
        QTest::newRow("negative operand") << "7*2n=" << "-14";
        // A second = repeats the last operation: 5+3 gives 8.
        QTest::newRow("equals repeats") << "2+3==" << "8";
        QTest::newRow("new number after result") << "2+3=7" << "7";
        QTest::newRow("new calculation after result") << "2+3=7+1=" << "8";
        QTest::newRow("result goes on") << "2+3=*2=" << "10";
        QTest::newRow("equals alone") << "7=" << "7";
        // Entry stops at ten digits. Both the eleventh digit and a point typed after ten digits
        // are ignored.
        QTest::newRow("digit limit") << "12345678901" << "1234567890";
        QTest::newRow("digit limit with point") << "1234567890.5" << "1234567890";
        QTest::newRow("one point") << "1.2.3" << "1.23";
        QTest::newRow("point first") << ".5+.5=" << "1";
        QTest::newRow("trailing zeros go") << "1.50*2=" << "3";
        // Zeros typed after the point are shown while typing, but a computed result drops trailing
        // zeros.
        QTest::newRow("typed zeros stay") << "1.50" << "1.50";
        QTest::newRow("backspace") << "123<" << "12";
        QTest::newRow("backspace to zero") << "5<" << "0";
        QTest::newRow("backspace keeps results") << "2+3=<" << "5";
        // Results too large or too small for ten digits switch to exponent form with ten
        // significant digits.
        QTest::newRow("large result") << "9999999999*9999999999=" << "9.999999998e+19";
        QTest::newRow("small result") << "1/3=/1000000000=" << "3.333333333e-10";
        QTest::newRow("unknown keys") << "1a2" << "12";
    }
    void calculator()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        // The calculator is driven directly through pressAll with no UI. display is the text that
        // shows after the whole sequence.
        Calculator c;
        c.pressAll(keys);
        QCOMPARE(c.display(), display);
    }

    // With the panel focused, keys work the calculator and none reaches the page's key handler.
    void calculatorKeepsItsKeys()
    {
        // The page item records every key that reaches it in received, while the panel starts with
        // focus. An empty received list therefore proves the panel consumed the keys.
        auto window = create(R"(
import QtQuick
import Tuvek
Window {
    width: 420; height: 720; visible: true
    property alias page: page
    property alias panel: calc
    Item {
        id: page
        anchors.fill: parent
        property var received: []
        Keys.onPressed: function (event) { received = received.concat([event.key]) }
        CalculatorPanel { id: calc; width: 300; height: 420; anchors.centerIn: parent; focus: true }
    }
}
)");
        QVERIFY(window);
        auto *w = qobject_cast<QQuickWindow *>(window.get());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->requestActivate();
        auto *panel = window->property("panel").value<QQuickItem *>();
        auto *page = window->property("page").value<QQuickItem *>();
        QTRY_VERIFY(panel->hasActiveFocus());
        QSignalSpy close(panel, SIGNAL(closeRequested()));

        // While 12+ is pending, the display shows only the operand being typed.
        typeKeys(w, "12+3");
        QCOMPARE(panel->property("display").toString(), "3");
        // Return acts as equals and gives 15. Below, x acts as times and keypad Enter as equals:
        // 15×2=30.
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(panel->property("display").toString(), "15");
        typeKeys(w, "x2");
        QTest::keyClick(w, Qt::Key_Enter);
        QCOMPARE(panel->property("display").toString(), "30");
        typeKeys(w, "abd"); // the examination's letters do nothing here
        QTest::keyClick(w, Qt::Key_Backspace);
        // Letters and Backspace leave 30 as it is. c then clears, and 7/0= gives the error.
        typeKeys(w, "c7/0=");
        QCOMPARE(panel->property("display").toString(), "Error");
        // Delete clears the error back to 0, and Escape asks to close exactly once. None of these
        // keys reaches the page.
        QTest::keyClick(w, Qt::Key_Delete);
        QCOMPARE(panel->property("display").toString(), "0");
        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(close.size(), 1);
        QCOMPARE(page->property("received").toList(), QVariantList());

        // The mouse works the same keys, and typing goes on after a click.
        auto *seven = panel->findChild<QQuickItem *>("calcKey_7");
        QVERIFY(seven);
        // A click on key 7 starts from 0, then typing +1= gives 8, which shows the mouse and
        // keyboard feed the same input.
        QTest::mouseClick(w, Qt::LeftButton, {}, seven->mapToScene(QPointF(seven->width() / 2, seven->height() / 2)).toPoint());
        typeKeys(w, "+1=");
        QCOMPARE(panel->property("display").toString(), "8");
        QCOMPARE(page->property("received").toList(), QVariantList());

        // Tab moves the focus into the keys; Space on a focused key presses it.
        QTest::keyClick(w, Qt::Key_Tab);
        // Tab moves focus to a key inside the panel, not out of it.
        QVERIFY(w->activeFocusItem() != panel);
        QVERIFY(panel->isAncestorOf(w->activeFocusItem()));

        // Without the focus the page gets its keys again.
        page->forceActiveFocus();
        QTest::keyClick(w, Qt::Key_B);
        QCOMPARE(page->property("received").toList(), QVariantList({int(Qt::Key_B)}));
        QCOMPARE(panel->property("display").toString(), "8");
    }

    void warningsFireOnceAtTenAndFiveMinutes()
    {
        test::FakeClock clock;
        Preferences store(m_dir.filePath("warnings1.json"));
        auto session = timedSession(&clock, 700);
        // The session clock takes the fake clock and a preferences store in which warnings already
        // given are recorded.
        SessionClock ticker(&clock, nullptr, &store);
        QSignalSpy warnings(&ticker, &SessionClock::timeWarning);
        ticker.start(session.get());
        // With 700 s left, 99 s leaves 601 and nothing fires. The next second reaches 600 and
        // fires the ten-minute warning.
        clock.advance(seconds(99));
        QCOMPARE(warningsOf(warnings), QList<int>());
        clock.advance(seconds(1)); // 600 left
        QCOMPARE(warningsOf(warnings), QList<int>({600}));
        // Another 299 s leaves 301; one more second reaches 300 and fires the five-minute warning.
        // Running past zero adds nothing.
        clock.advance(seconds(299));
        QCOMPARE(warningsOf(warnings), QList<int>({600}));
        clock.advance(seconds(1)); // 300 left
        QCOMPARE(warningsOf(warnings), QList<int>({600, 300}));
        clock.advance(seconds(400)); // out of time: nothing more
        QCOMPARE(warningsOf(warnings), QList<int>({600, 300}));
    }

    void resumeInsideTheWindowGivesOnlyTheLaterWarning()
    {
        test::FakeClock clock;
        Preferences store(m_dir.filePath("warnings2.json"));
        // With only 400 s left at the start, the 600 mark is already past and is never given.
        // After 100 s the clock reaches 300, which fires once.
        auto session = timedSession(&clock, 400);
        SessionClock ticker(&clock, nullptr, &store);
        QSignalSpy warnings(&ticker, &SessionClock::timeWarning);
        ticker.start(session.get());
        clock.advance(seconds(100));
        QCOMPARE(warningsOf(warnings), QList<int>({300}));
        clock.advance(seconds(300));
        QCOMPARE(warningsOf(warnings), QList<int>({300}));
    }

    void noWarningAgainAfterAJumpBackOrARestart()
    {
        test::FakeClock clock;
        const QString file = m_dir.filePath("warnings3.json");
        {
            Preferences store(file);
            // 610 s left; after 15 s, 595 remain and the 600 mark fires.
            auto session = timedSession(&clock, 610);
            SessionClock ticker(&clock, nullptr, &store);
            QSignalSpy warnings(&ticker, &SessionClock::timeWarning);
            ticker.start(session.get());
            clock.advance(seconds(15));
            QCOMPARE(warningsOf(warnings), QList<int>({600}));
            // The server's clock at a resume gives back some time: 600 is crossed again, silently.
            auto resumed = timedSession(&clock, 620);
            ticker.start(resumed.get());
            clock.advance(seconds(30));
            QCOMPARE(warningsOf(warnings), QList<int>({600}));
            ticker.stop();
        }
        // After a restart of the app the same session still remembers its warning; another session not.
        Preferences store(file);
        SessionClock ticker(&clock, nullptr, &store);
        QSignalSpy warnings(&ticker, &SessionClock::timeWarning);
        auto again = timedSession(&clock, 605);
        ticker.start(again.get());
        clock.advance(seconds(10));
        QCOMPARE(warningsOf(warnings), QList<int>());
        auto other = timedSession(&clock, 605, "timed", "S2");
        ticker.start(other.get());
        clock.advance(seconds(10));
        QCOMPARE(warningsOf(warnings), QList<int>({600}));
    }

    void sleepingPastBothMomentsGivesTheLatest()
    {
        test::FakeClock clock;
        Preferences store(m_dir.filePath("warnings4.json"));
        auto session = timedSession(&clock, 700);
        SessionClock ticker(&clock, nullptr, &store);
        QSignalSpy warnings(&ticker, &SessionClock::timeWarning);
        // The session starts with 700 s left.
        ticker.start(session.get());
        clock.advance(seconds(2));
        clock.shiftWallClock(seconds(500)); // the wall clock jumps over both moments
        clock.advance(seconds(1));
        // The jump passes both the 600 and 300 marks, yet only the later one, 300, is emitted, and
        // it is not repeated in the next 60 s.
        QCOMPARE(warningsOf(warnings), QList<int>({300}));
        clock.advance(seconds(60));
        QCOMPARE(warningsOf(warnings), QList<int>({300}));
    }

    void noWarningsWhenUntimed_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("untimed") << "untimed";
        QTest::newRow("untimed_solution") << "untimed_solution";
    }
    void noWarningsWhenUntimed()
    {
        QFETCH(QString, mode);
        test::FakeClock clock;
        Preferences store(m_dir.filePath("warnings5.json"));
        // The same 700 s setup, but in an untimed mode. Running 800 s past it must give no signal
        // at all.
        auto session = timedSession(&clock, 700, mode);
        SessionClock ticker(&clock, nullptr, &store);
        QSignalSpy warnings(&ticker, &SessionClock::timeWarning);
        ticker.start(session.get());
        clock.advance(seconds(800));
        QCOMPARE(warnings.size(), 0);
    }

    // The notice shows the warning without taking the focus, as an alert for screen readers; its close
    // button is a Tab stop like every control, and closing it from the keyboard hands the focus on.
    void warningNoticeNeverTakesTheFocus()
    {
        // The field starts with focus and the notice sits at the bottom of the window, so focus
        // can be watched while the notice opens and closes.
        auto window = create(R"(
import QtQuick
import QtQuick.Controls
import Tuvek
Window {
    width: 480; height: 300; visible: true
    property alias notice: notice
    property alias field: field
    AppTextField { id: field; focus: true; placeholderText: "Answer" }
    TimeWarningNotice { id: notice; anchors.bottom: parent.bottom }
}
)");
        QVERIFY(window);
        auto *w = qobject_cast<QQuickWindow *>(window.get());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *notice = window->property("notice").value<QQuickItem *>();
        auto *field = window->property("field").value<QQuickItem *>();
        QTRY_VERIFY(field->hasActiveFocus());
        // show takes the seconds left: 300 gives the five-minute message, and the field keeps
        // focus.
        QMetaObject::invokeMethod(notice, "show", Q_ARG(QVariant, 300));
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->property("message").toString(), "5 minutes left in this examination");
        QVERIFY(field->hasActiveFocus());
        // From the field, Tab reaches the notice's close button, and Space closes the notice.
        // Focus must then be somewhere outside it.
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(w->activeFocusItem()->objectName(), QStringLiteral("timeWarningClose"));
        QTest::keyClick(w, Qt::Key_Space);
        QTRY_VERIFY(!notice->isVisible());
        QVERIFY(w->activeFocusItem() && !notice->isAncestorOf(w->activeFocusItem()));
        // Showing 600 afterwards gives the ten-minute text without moving focus into the notice.
        QMetaObject::invokeMethod(notice, "show", Q_ARG(QVariant, 600));
        QVERIFY(!notice->isAncestorOf(w->activeFocusItem()));
        QCOMPARE(notice->property("message").toString(), "10 minutes left in this examination");
    }

    void displaySettingsAreKeptAcrossRestarts()
    {
        AppTheme &theme = AppTheme::instance();
        // The backend writes through to the AppTheme singleton and Preferences. Each of the two
        // setters emits changed once.
        DisplaySettingsBackend backend;
        QSignalSpy changed(&backend, &DisplaySettingsBackend::changed);
        backend.setTextSize(AppTheme::ExtraLarge);
        backend.setHighContrast(true);
        QCOMPARE(changed.size(), 2);
        // Extra large text means a body size of 21, also applied to the application font. High
        // contrast turns the light look's text pure black.
        QCOMPARE(theme.light()->bodySize, 21);
        QCOMPARE(theme.light()->text, QColor(Qt::black));
        QCOMPARE(QGuiApplication::font().pixelSize(), 21);
        Preferences *store = Preferences::instance();
        QCOMPARE(store->getString(AppTheme::textSizeKey), QString("extra_large"));
        QCOMPARE(store->getString(AppTheme::highContrastKey), QString("true"));

        // A new start reads what was kept.
        store->setString(AppTheme::textSizeKey, "small");
        store->setString(AppTheme::highContrastKey, "false");
        theme.load();
        QCOMPARE(backend.textSize(), int(AppTheme::Small));
        QVERIFY(!backend.highContrast());
        QCOMPARE(theme.light()->bodySize, 12);
        // An unknown size string falls back to Normal, which is body size 14 with the normal text
        // colour.
        store->setString(AppTheme::textSizeKey, "huge"); // unknown: normal
        theme.load();
        QCOMPARE(theme.textSize(), AppTheme::Normal);
        QCOMPARE(theme.light()->bodySize, 14);
        QCOMPARE(theme.light()->text, QColor(0x11, 0x18, 0x27));
    }

    void contrast_data()
    {
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QString>("foreground");
        QTest::addColumn<QString>("background");
        // Every text colour role on every background role it is drawn on.
        const QList<QPair<QString, QString>> pairs{
            {"text", "surface"}, {"text", "pageBackground"},
            {"textSecondary", "surface"}, {"textSecondary", "pageBackground"},
            {"textMuted", "surface"}, {"textMuted", "pageBackground"},
            {"primary", "surface"}, {"primary", "pageBackground"},
            {"error", "surface"}, {"error", "pageBackground"},
            {"onPrimary", "primary"},
            {"listHighlightText", "listHighlight"},
        };
        // Each pair is tried in both the normal and the high-contrast look. Row names read, for
        // example, "normal text on surface".
        for (bool hc : {false, true})
            for (const auto &[fg, bg] : pairs)
                QTest::newRow(qPrintable(QString("%1 %2 on %3").arg(hc ? "high" : "normal", fg, bg))) << hc << fg << bg;
        // The high-contrast look also puts white text on its green.
        QTest::newRow("high onPrimary on secondary") << true << "onPrimary" << "secondary";
        QTest::newRow("high onPrimary on secondaryDark") << true << "onPrimary" << "secondaryDark";
    }
    void contrast()
    {
        QFETCH(bool, highContrast);
        QFETCH(QString, foreground);
        QFETCH(QString, background);
        // A fresh theme data object gets the colours of the chosen look. The role names are read
        // as properties, so a misspelled role gives an invalid colour and fails the check.
        AppThemeData look;
        look.setColours(highContrast);
        const QColor fg = look.property(qPrintable(foreground)).value<QColor>();
        const QColor bg = look.property(qPrintable(background)).value<QColor>();
        QVERIFY(fg.isValid() && bg.isValid());
        const double ratio = contrastRatio(fg, bg);
        // The high-contrast look must reach 7:1 and the normal look 4.5:1. The failure message
        // prints the measured ratio to two decimals.
        const double needed = highContrast ? 7.0 : 4.5;
        QVERIFY2(ratio >= needed, qPrintable(QString("%1 : 1 (needs %2)").arg(ratio, 0, 'f', 2).arg(needed)));
    }
};

TUVEK_QML_TEST_MAIN(TestExamAids)
#include "tst_exam_aids.moc"
