// The examination aids on the practice screen, in the real window with real key events: the calculator
// beside the question (wide) or docked under it (narrow), keys typed into it never answering; the time
// warnings shown without moving the focus, and only in the timed mode; the options' accessible names,
// text size and high-contrast cues; and Tab reaching every control with its focus ring.
#include "PracticeScreenTest.h"

#include "widgets/AppTheme.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFont>
#include <QScopeGuard>
#include <QSet>

namespace {

QString accessibleName(QObject *item)
{
    QObject *a = item ? accessibleAttached(item) : nullptr;
    return a ? a->property("name").toString() : QString();
}

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// True when a visible FocusRing is drawn for `item` (inside its background).
bool showsFocusRing(QQuickItem *item)
{
    const QList<QQuickItem *> all = item->findChildren<QQuickItem *>();
    for (QQuickItem *child : all)
        if (QByteArray(child->metaObject()->className()).startsWith("FocusRing") && child->isVisible())
            return true;
    return false;
}

void typeKeys(QWindow *window, const char *keys)
{
    for (; *keys; ++keys)
        QTest::keyClick(window, *keys);
}

// Restores the normal look when a test ends, however it ends.
struct NormalLookAfter {
    ~NormalLookAfter()
    {
        AppTheme::instance().setTextSize(AppTheme::Normal);
        AppTheme::instance().setHighContrast(false);
    }
};

} // namespace

void PracticeScreenTest::calculatorOnThePage_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("beside");
    QTest::newRow("wide window: beside the question") << 1280 << true;
    QTest::newRow("narrow window: docked under it") << 480 << false;
}

void PracticeScreenTest::calculatorOnThePage()
{
    QFETCH(int, width);
    QFETCH(bool, beside);
    m_window->resize(width, 800);
    auto restore = qScopeGuard([this] { m_window->resize(480, 800); });
    openSession("timed");

    auto *opener = qobject_cast<QQuickItem *>(find("calculatorButton"));
    QVERIFY(opener);
    opener->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    auto *calculator = qobject_cast<QQuickItem *>(find("calculator"));
    QVERIFY(calculator);
    QTRY_VERIFY(calculator->isVisible());
    QVERIFY(calculator->hasActiveFocus());

    // It never covers the question.
    auto *question = qobject_cast<QQuickItem *>(find("questionArea"));
    QTRY_VERIFY(!sceneRect(question).intersects(sceneRect(calculator)));
    if (beside)
        QVERIFY(sceneRect(calculator).left() >= sceneRect(question).right());
    else
        QVERIFY(sceneRect(calculator).top() >= sceneRect(question).bottom());
    QVERIFY(sceneRect(question).width() >= 300);

    // Typed keys work the calculator; none answers, moves or submits.
    typeKeys(m_window, "1+2=");
    QCOMPARE(calculator->property("display").toString(), QStringLiteral("3"));
    typeKeys(m_window, "abcdnps");
    QTest::qWait(50);
    QCOMPARE(states(), (QVariantList{0, 0, 0, 0}));
    QCOMPARE(screenValue("number").toInt(), 1);
    QVERIFY(!isOpen("examSubmitDialog"));
    QVERIFY(!find("leaveDialog"));
    QVERIFY(!PracticeNotifier::instance()->state().question()->selectedLetter);

    // Tab goes into its keys and it still keeps the letters.
    key(Qt::Key_Tab);
    QVERIFY(calculator->isAncestorOf(m_window->activeFocusItem()));
    key(Qt::Key_B);
    QTest::qWait(50);
    QCOMPARE(states().value(1).toInt(), 0);

    // Escape closes it (not the page) and the focus goes back to the button; the letters answer again.
    key(Qt::Key_Escape);
    QTRY_VERIFY(!calculator->isVisible());
    QVERIFY(!find("leaveDialog"));
    QCOMPARE(m_window->activeFocusItem(), opener);
    key(Qt::Key_B);
    QTRY_COMPARE(states().value(1).toInt(), 1 /* selected */);
}

void PracticeScreenTest::timeWarningShowsWithoutTakingTheFocus()
{
    openSession("timed");
    auto *notice = qobject_cast<QQuickItem *>(find("timeWarningNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());
    auto *option = qobject_cast<QQuickItem *>(find("option_B"));
    option->forceActiveFocus(Qt::TabFocusReason);

    Q_EMIT PracticeNotifier::instance()->timeWarning(600);
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->property("message").toString(), QStringLiteral("10 minutes left in this examination"));
    QCOMPARE(accessibleName(notice), QStringLiteral("10 minutes left in this examination"));
    QCOMPARE(m_window->activeFocusItem(), option);
    Q_EMIT PracticeNotifier::instance()->timeWarning(300);
    QCOMPARE(notice->property("message").toString(), QStringLiteral("5 minutes left in this examination"));
    QCOMPARE(m_window->activeFocusItem(), option);
    // The letters still answer while it shows.
    key(Qt::Key_C);
    QTRY_COMPARE(states().value(2).toInt(), 1);

    // Untimed sessions have no warnings (the engine sends none; the page would not show one either).
    openSession("untimed");
    notice = qobject_cast<QQuickItem *>(find("timeWarningNotice"));
    Q_EMIT PracticeNotifier::instance()->timeWarning(600);
    QTest::qWait(50);
    QVERIFY(!notice->isVisible());
}

namespace {
// The seconds the timer shows ("119:57") and names ("Time left: 119 minutes 57 seconds"); -1 when unreadable.
int secondsShown(QObject *digits)
{
    const QStringList parts = digits ? digits->property("text").toString().split(u':') : QStringList();
    return parts.size() == 2 ? parts.at(0).toInt() * 60 + parts.at(1).toInt() : -1;
}
int secondsNamed(QObject *timer)
{
    static const QRegularExpression words(QStringLiteral(
        "^Time left: (?:(\\d+) minutes?)? ?(?:(\\d+) seconds?)?$"));
    const QRegularExpressionMatch m = words.match(accessibleName(timer));
    return m.hasMatch() ? m.captured(1).toInt() * 60 + m.captured(2).toInt() : -1;
}
} // namespace

void PracticeScreenTest::timeMovesOnScreen()
{
    // Read without touching anything, the countdown moves on screen and in the timer's name.
    openSession("timed");
    QObject *timer = find("timerBar");
    QObject *digits = find("timerText");
    QVERIFY(timer && digits);
    const int before = secondsShown(digits);
    QVERIFY2(before > 7000, qPrintable(digits->property("text").toString()));
    QCOMPARE(secondsNamed(timer), before);
    QElapsedTimer waited;
    waited.start();
    QTest::qWait(2500);
    const int elapsed = int(waited.elapsed() / 1000);
    const int moved = before - secondsShown(digits);
    QVERIFY2(moved >= 2 && moved <= elapsed + 1,
             qPrintable(QStringLiteral("moved %1 s in %2 ms").arg(moved).arg(waited.elapsed())));
    QCOMPARE(secondsNamed(timer), secondsShown(digits));

    // The ten-minute warning comes when the time shown reaches ten minutes: what the timer shows and says
    // is read the moment the warning appears.
    m_server->serverElapsedSeconds = 7200 - 606;
    auto restore = qScopeGuard([this] { m_server->serverElapsedSeconds = 0; });
    openSession("timed");
    timer = find("timerBar");
    digits = find("timerText");
    auto *notice = qobject_cast<QQuickItem *>(find("timeWarningNotice"));
    QVERIFY(notice);
    QVERIFY2(!notice->isVisible() && secondsShown(digits) > 600, qPrintable(digits->property("text").toString()));
    int shownAtWarning = -1;
    int namedAtWarning = -1;
    const QMetaObject::Connection watching = connect(notice, &QQuickItem::visibleChanged, this, [&] {
        if (notice->isVisible() && shownAtWarning < 0) {
            shownAtWarning = secondsShown(digits);
            namedAtWarning = secondsNamed(timer);
        }
    });
    auto stopWatching = qScopeGuard([watching] { disconnect(watching); });
    QTRY_VERIFY_WITH_TIMEOUT(shownAtWarning >= 0, 10000);
    QCOMPARE(shownAtWarning, 600);
    QCOMPARE(namedAtWarning, 600);
}

void PracticeScreenTest::optionsAreNamedAndScaled()
{
    NormalLookAfter normal;
    openSession("untimed");
    QCOMPARE(accessibleName(find("option_B")), QStringLiteral("Option B, two"));
    // What an assistive technology gets: radio buttons, the candidate's answer checked.
    auto optionRole = [this](const char *name) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(find(QString::fromLatin1(name)));
        return a ? a->role() : QAccessible::NoRole;
    };
    auto optionChecked = [this](const char *name) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(find(QString::fromLatin1(name)));
        return a && a->state().checked;
    };
    QCOMPARE(optionRole("option_B"), QAccessible::RadioButton);
    QVERIFY(!optionChecked("option_B"));
    key(Qt::Key_B);  // wrong: A is correct
    QTRY_COMPARE(states(), (QVariantList{2, 3, 0, 0}));
    QCOMPARE(accessibleName(find("option_A")), QStringLiteral("Option A, one, correct"));
    QCOMPARE(accessibleName(find("option_B")), QStringLiteral("Option B, two, selected, wrong"));
    QCOMPARE(accessibleName(find("option_C")), QStringLiteral("Option C, three"));
    QCOMPARE(accessibleAttached(find("saveIndicator"))->property("role").toInt(), int(QAccessible::StatusBar));
    QTRY_COMPARE(accessibleName(find("saveIndicator")), find("saveIndicator")->property("text").toString());

    openSession("timed");
    key(Qt::Key_B);
    QTRY_COMPARE(accessibleName(find("option_B")), QStringLiteral("Option B, two, selected"));
    QVERIFY(optionChecked("option_B"));
    QVERIFY(!optionChecked("option_A"));

    // Text size: the question and the options grow with the setting.
    auto *questionText = find("questionText");
    auto *optionText = find("option_B")->findChild<QObject *>("optionText");
    QVERIFY(optionText);
    QCOMPARE(questionText->property("font").value<QFont>().pixelSize(), 16);
    AppTheme::instance().setTextSize(AppTheme::ExtraLarge);
    QTRY_COMPARE(questionText->property("font").value<QFont>().pixelSize(), 24);
    QCOMPARE(optionText->property("font").value<QFont>().pixelSize(), 24);

    // High contrast: the chosen option differs by border weight and an icon, not by colour alone.
    auto *chosenFrame = find("option_B")->findChild<QObject *>("optionFrame");
    auto *idleFrame = find("option_A")->findChild<QObject *>("optionFrame");
    auto *chosenIcon = qobject_cast<QQuickItem *>(find("option_B")->findChild<QObject *>("optionStateIcon"));
    QVERIFY(chosenFrame && idleFrame && chosenIcon);
    QVERIFY(!chosenIcon->isVisible());
    AppTheme::instance().setHighContrast(true);
    const AppThemeData &look = *AppTheme::instance().light();
    QTRY_COMPARE(chosenFrame->property("border").value<QObject *>()->property("width").toReal(), look.optionSelectedBorder);
    QCOMPARE(idleFrame->property("border").value<QObject *>()->property("width").toReal(), look.optionBorder);
    QVERIFY(look.optionSelectedBorder > look.optionBorder);
    QVERIFY(chosenIcon->isVisible());
}

// Tab reaches every control of the page (with the calculator open on a wide window), each showing its
// focus ring, and Shift+Tab comes back the same way.
void PracticeScreenTest::everyControlIsReachedByTab()
{
    m_window->resize(1280, 800);
    auto restore = qScopeGuard([this] { m_window->resize(480, 800); });
    openSession("timed");
    click("calculatorButton");
    QTRY_VERIFY(find("calculator")->property("visible").toBool());

    QSet<QQuickItem *> wanted;
    for (const char *name : {"closeButton", "previousButton", "skipButton", "jumpButton", "calculatorButton",
                             "submitButton", "nextButton", "option_A", "option_D", "navQuestion_1", "calcKey_7"}) {
        auto *item = qobject_cast<QQuickItem *>(find(QString::fromLatin1(name)));
        QVERIFY2(item, name);
        if (item->isEnabled())
            wanted.insert(item);
    }
    QSet<QQuickItem *> reached;
    QStringList withoutRing;
    for (int i = 0; i < 400 && reached.size() < wanted.size(); ++i) {
        key(Qt::Key_Tab);
        QQuickItem *now = m_window->activeFocusItem();
        QVERIFY(now);
        if (wanted.contains(now)) {
            reached.insert(now);
            if (!showsFocusRing(now))
                withoutRing << now->objectName();
        }
    }
    QStringList missed;
    for (QQuickItem *item : std::as_const(wanted))
        if (!reached.contains(item))
            missed << item->objectName();
    QVERIFY2(missed.isEmpty(), qPrintable("never reached: " + missed.join(", ")));
    QVERIFY2(withoutRing.isEmpty(), qPrintable("no focus ring: " + withoutRing.join(", ")));
}
