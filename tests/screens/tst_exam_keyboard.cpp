// The exam keyboard's rules, first as decisions, then with real key events in a real window: Shift and
// Caps Lock do not matter, Control/Alt/Meta keys do nothing, a held key acts once, Y or R act once per
// dialog, nothing acts under a dialog or sheet or in a text field, and a tooltip switches nothing off.
#include "features/practice/ExamKeyboard.h"
#include "features/practice/JumpSheetBackend.h"
#include "shell/QmlModule.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using Action = ExamKeyboard::Action;

namespace {
// True when something of the popup layer (a tooltip, a dialog) is visible.
bool overlayShows(QQuickWindow *window)
{
    // Only direct children of the window's content item are searched, and the overlay layer is
    // found by class name through inherits(). Any visible child of it counts, whether a tooltip or
    // a dialog. That is why this check, unlike ExamKeyboard::popupOpen, turns true for a mere
    // tooltip. A window without such a layer returns false.
    const QList<QQuickItem *> top = window->contentItem()->childItems();
    for (QQuickItem *overlay : top)
        if (overlay->inherits("QQuickOverlay"))
            for (QQuickItem *child : overlay->childItems())
                if (child->isVisible())
                    return true;
    return false;
}
} // namespace

// Declaring the flags type as a metatype lets addColumn and QFETCH carry Qt::KeyboardModifiers as
// a data column.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class ExamKeyboardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decide_data();
    void decide();
    void dialogTakesOneKey();
    void realKeys();
    void jumpNumbers_data();
    void jumpNumbers();
};

// Each row gives the key, its modifiers, whether it is an auto-repeat, whether the submit dialog
// is open, whether answers are locked, whether something is over the page, whether a text field
// has focus, the expected action and the answered letter. decide() offers only the options A, B
// and C.
void ExamKeyboardTest::decide_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("dialogOpen");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("over");       // a dialog or sheet over the page
    QTest::addColumn<bool>("textField");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("letter");
    // A default-built flags value, so rows using it send no modifier at all.
    const Qt::KeyboardModifiers none;
    // The action goes in as an int because its column is an int. The letter defaults to empty, so
    // every row that gives none expects no letter back.
    auto row = [&](const char *name, int key, Qt::KeyboardModifiers m, bool rep, bool dialog, bool locked,
                   bool over, bool field, Action a, const char *letter = "") {
        QTest::newRow(name) << key << m << rep << dialog << locked << over << field << int(a)
                            << QString::fromLatin1(letter);
    };
    row("A answers", Qt::Key_A, none, false, false, false, false, false, Action::Answer, "A");
    row("Shift+A answers A", Qt::Key_A, Qt::ShiftModifier, false, false, false, false, false, Action::Answer, "A");
    row("C answers", Qt::Key_C, none, false, false, false, false, false, Action::Answer, "C");
    // D is not among the three offered options, so it is swallowed: it neither answers nor reaches
    // the page.
    row("D without option D is ignored", Qt::Key_D, none, false, false, false, false, false, Action::Swallow);
    row("a repeat does nothing", Qt::Key_A, none, true, false, false, false, false, Action::Pass);
    row("Ctrl+S", Qt::Key_S, Qt::ControlModifier, false, false, false, false, false, Action::Pass);
    row("Alt+N", Qt::Key_N, Qt::AltModifier, false, false, false, false, false, Action::Pass);
    row("Win+A", Qt::Key_A, Qt::MetaModifier, false, false, false, false, false, Action::Pass);
    // While locked, letters are swallowed but navigation still acts, as the "N next while locked"
    // row shows.
    row("letters swallowed while locked", Qt::Key_B, none, false, false, true, false, false, Action::Swallow);
    row("N next", Qt::Key_N, none, false, false, false, false, false, Action::Next);
    row("P previous", Qt::Key_P, none, false, false, false, false, false, Action::Previous);
    row("S submit", Qt::Key_S, none, false, false, false, false, false, Action::Submit);
    row("J jump", Qt::Key_J, none, false, false, false, false, false, Action::Jump);
    // On most layouts "?" arrives with Shift held, so this row checks that Shift does not stop the
    // key map.
    row("? key map", Qt::Key_Question, Qt::ShiftModifier, false, false, false, false, false, Action::KeyMap);
    row("F1 key map", Qt::Key_F1, none, false, false, false, false, false, Action::KeyMap);
    // Rows with "over" set pass every key to whatever lies on top, including J, S and answer
    // letters.
    row("J under a sheet", Qt::Key_J, none, false, false, false, true, false, Action::Pass);
    row("J in the dialog passes", Qt::Key_J, none, false, true, false, false, false, Action::Pass);
    row("N next while locked", Qt::Key_N, none, false, false, true, false, false, Action::Next);
    // Y confirms only while the dialog is open. Without it, Y is not an option letter and is
    // passed on.
    row("Y without dialog", Qt::Key_Y, none, false, false, false, false, false, Action::Pass);
    row("letter under a sheet", Qt::Key_A, none, false, false, false, true, false, Action::Pass);
    row("S under a sheet", Qt::Key_S, none, false, false, false, true, false, Action::Pass);
    row("letter in a text field", Qt::Key_A, none, false, false, false, false, true, Action::Pass);
    row("Y confirms in the dialog", Qt::Key_Y, none, false, true, false, false, false, Action::Confirm);
    row("Shift+Y confirms", Qt::Key_Y, Qt::ShiftModifier, false, true, false, false, false, Action::Confirm);
    row("R returns", Qt::Key_R, none, false, true, false, false, false, Action::Return);
    // While the dialog is open, only Y and R act. Answer letters, S and J pass to the dialog, and
    // Control still disables Y.
    row("A in the dialog passes", Qt::Key_A, none, false, true, false, false, false, Action::Pass);
    row("S in the dialog passes", Qt::Key_S, none, false, true, false, false, false, Action::Pass);
    row("Ctrl+Y in the dialog", Qt::Key_Y, Qt::ControlModifier, false, true, false, false, false, Action::Pass);
}

// Each row builds a fresh ExamKeyboard, so the once-per-dialog state that dialogTakesOneKey tests
// never carries from row to row. The third argument of decide() is true for a press. The braced
// context holds, in order, whether the page is present, whether something is over it, and whether
// a text field has focus.
void ExamKeyboardTest::decide()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, dialogOpen);
    QFETCH(bool, locked);
    QFETCH(bool, over);
    QFETCH(bool, textField);
    QFETCH(int, action);
    QFETCH(QString, letter);

    ExamKeyboard keyboard;
    // Setting the properties by name goes through the same property path QML uses. The three
    // letters here are why D gets Swallow.
    keyboard.setProperty("optionLetters", QStringList{"A", "B", "C"});
    keyboard.setProperty("answersLocked", locked);
    keyboard.setSubmitDialogOpen(dialogOpen);
    QString got;
    // The letter of an Answer is written through the out pointer. Every other action leaves it
    // empty, which is what the letter column expects.
    QCOMPARE(int(keyboard.decide(key, modifiers, true, autoRepeat, {true, over, textField}, &got)), action);
    QCOMPARE(got, letter);
    // A page that is gone takes nothing; releases never act.
    QCOMPARE(keyboard.decide(key, modifiers, true, autoRepeat, {false, over, textField}), Action::Pass);
    QCOMPARE(keyboard.decide(key, modifiers, false, autoRepeat, {true, over, textField}), Action::Pass);
}

// After Y confirms, the same open dialog swallows a second Y and any letter. Only closing and
// reopening it arms it again, and then R also acts just once.
void ExamKeyboardTest::dialogTakesOneKey()
{
    ExamKeyboard keyboard;
    keyboard.setSubmitDialogOpen(true);
    QCOMPARE(keyboard.decide(Qt::Key_Y, {}, true, false, {}), Action::Confirm);
    QCOMPARE(keyboard.decide(Qt::Key_Y, {}, true, false, {}), Action::Swallow);
    QCOMPARE(keyboard.decide(Qt::Key_A, {}, true, false, {}), Action::Swallow);
    // Both calls are needed: it is the close-then-open sequence that re-arms the one key for the
    // new dialog.
    keyboard.setSubmitDialogOpen(false);
    keyboard.setSubmitDialogOpen(true);
    QCOMPARE(keyboard.decide(Qt::Key_R, {}, true, false, {}), Action::Return);
    QCOMPARE(keyboard.decide(Qt::Key_Y, {}, true, false, {}), Action::Swallow);
}

// Inline QML attaches the keyboard to the page item, offers A to D, and adds a text field, a focus
// scope flagged takesTypedKeys, a modal popup and a button with a hover tooltip. Real key events
// go to the window, and signal spies count what the keyboard emits. The steps run in order and
// each one resets the focus or popup state it changed.
void ExamKeyboardTest::realKeys()
{
    QQmlApplicationEngine engine;
    // This runs before loadData because the inline QML imports Tuvek.
    ensureQmlModule(engine);
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import Tuvek
ApplicationWindow {
    width: 400; height: 300; visible: true
    Item { id: page; objectName: "page"; anchors.fill: parent }
    ExamKeyboard { objectName: "keyboard"; page: page; optionLetters: ["A", "B", "C", "D"] }
    TextField { objectName: "field"; y: 200 }
    FocusScope {
        objectName: "typing"; x: 250; width: 50; height: 50
        readonly property bool takesTypedKeys: true
        Item { objectName: "typingKey"; focus: true; width: 20; height: 20 }
    }
    Popup { objectName: "popup"; modal: true; focus: true; width: 100; height: 100 }
    Button { objectName: "tipped"; x: 100; y: 100; text: "Skip"; hoverEnabled: true; ToolTip.visible: pressed || hovered; ToolTip.text: "Skip" }
}
)");
    // An empty list of root objects means the inline QML failed to load.
    QVERIFY(!engine.rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    auto *keyboard = window->findChild<ExamKeyboard *>("keyboard");
    QSignalSpy answers(keyboard, &ExamKeyboard::answer);
    QSignalSpy nexts(keyboard, &ExamKeyboard::next);
    QSignalSpy submits(keyboard, &ExamKeyboard::submit);
    QSignalSpy confirms(keyboard, &ExamKeyboard::confirm);

    // Shift+A must answer with the letter "A", and Ctrl+S must not submit.
    QTest::keyClick(window, Qt::Key_A, Qt::ShiftModifier);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.last().first().toString(), QStringLiteral("A"));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(submits.size(), 0);

    // Holding B: the first press acts, the repeats do not.
    answers.clear();
    // The fifth argument of each QKeyEvent marks it as an auto-repeat. One real press, five
    // repeats and a release must yield exactly one answer.
    QTest::sendKeyEvent(QTest::KeyAction::Press, window, Qt::Key_B, 'b', {});
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
        QGuiApplication::sendEvent(window, &repeat);
    }
    QTest::sendKeyEvent(QTest::KeyAction::Release, window, Qt::Key_B, 'b', {});
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.last().first().toString(), QStringLiteral("B"));
    answers.clear();

    // A tooltip leaves the keys on (it takes no keyboard).
    auto *tipped = window->findChild<QQuickItem *>("tipped");
    // Hovering sets the button's hovered property, and its binding then shows the tooltip. The
    // QTRY checks wait for both events to happen. D answers here because this window offers four
    // options.
    QTest::mouseMove(window, tipped->mapToScene(QPointF(5, 5)).toPoint());
    QTRY_VERIFY(tipped->property("hovered").toBool());
    QTRY_VERIFY(overlayShows(window));  // the tooltip is up
    QVERIFY(!ExamKeyboard::popupOpen(window));
    QTest::keyClick(window, Qt::Key_D);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.last().first().toString(), QStringLiteral("D"));
    // Moving to the far corner ends the hover, so the tooltip can close before the modal popup
    // step.
    QTest::mouseMove(window, QPoint(390, 290));
    answers.clear();

    // Under a dialog or sheet (a modal popup that takes the focus) nothing acts.
    QObject *popup = window->findChild<QObject *>("popup");
    // The popup is modal and takes focus, so A and N must reach neither answer nor next.
    QMetaObject::invokeMethod(popup, "open");
    QTRY_VERIFY(popup->property("visible").toBool());
    QTest::keyClick(window, Qt::Key_A);
    QTest::keyClick(window, Qt::Key_N);
    QCOMPARE(answers.size(), 0);
    QCOMPARE(nexts.size(), 0);
    // The test waits for the popup to close, otherwise it would still hold the keys for the
    // text-field step.
    QMetaObject::invokeMethod(popup, "close");
    QTRY_VERIFY(!popup->property("visible").toBool());

    // In a text field the letters are typed.
    QObject *field = window->findChild<QObject *>("field");
    // The text field receives the key as typing, lowercase "c" since no Shift is held, and no
    // answer is emitted.
    QMetaObject::invokeMethod(field, "forceActiveFocus");
    QTest::keyClick(window, Qt::Key_C, Qt::NoModifier);
    QCOMPARE(answers.size(), 0);
    QCOMPARE(field->property("text").toString(), QStringLiteral("c"));

    // Inside an item that takes typed keys (the calculator), letters and Escape are its own.
    QSignalSpy backs(keyboard, &ExamKeyboard::back);
    // The focus scope passes focus on to its child with focus: true. The comparison confirms the
    // keys land inside the scope that has takesTypedKeys set. D, N and Escape must then emit
    // nothing.
    QMetaObject::invokeMethod(window->findChild<QObject *>("typing"), "forceActiveFocus");
    QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("typingKey"));
    QTest::keyClick(window, Qt::Key_D);
    QTest::keyClick(window, Qt::Key_N);
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(answers.size(), 0);
    QCOMPARE(nexts.size(), 0);
    QCOMPARE(backs.size(), 0);
    // Focus goes back to the content item so that the Y keys below reach the keyboard rather than
    // the focus scope.
    window->contentItem()->forceActiveFocus();

    // Y twice quickly: one confirmation per dialog.
    keyboard->setSubmitDialogOpen(true);
    QTest::keyClick(window, Qt::Key_Y);
    QTest::keyClick(window, Qt::Key_Y);
    QCOMPARE(confirms.size(), 1);
}

// A question of 0 means the text was rejected. Because the total is 40, "41" fails while "40"
// passes. Surrounding spaces and a leading plus are accepted. "0x1F" reads as hexadecimal 31, but
// a bare "0x", "2.0" and a number far too large are all rejected.
void ExamKeyboardTest::jumpNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("question");  // 0: the error is shown
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("above total") << "41" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("decimal point") << "2.0" << 0;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("total") << "40" << 40;
    QTest::newRow("spaces around") << "  7 " << 7;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("hexadecimal") << "0x1F" << 31;
    QTest::newRow("bare 0x") << "0x" << 0;
    QTest::newRow("huge") << "99999999999999999999999" << 0;
}

void ExamKeyboardTest::jumpNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, question);
    JumpSheetBackend sheet;
    sheet.setProperty("total", 40);
    QCOMPARE(sheet.questionFor(text), question);
    // The error text is empty after a valid number. After a rejection it is the fixed sentence
    // that names the range 1 to 40.
    QCOMPARE(sheet.errorText(), question ? QString() : QStringLiteral("Enter a number between 1 and 40"));
}

TUVEK_QML_TEST_MAIN(ExamKeyboardTest)
#include "tst_exam_keyboard.moc"
