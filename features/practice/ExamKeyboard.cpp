/*
 * Turns the exam page's key presses into signals. An application-wide event filter keeps only
 * presses sent to the page's window. It builds a Situation from the page's visibility, open popups
 * and text focus, and asks decide, which holds all the rules. Every action except Pass consumes
 * the event, and setSubmitDialogOpen resets the one-key allowance that decide spends.
 */
#include "features/practice/ExamKeyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

namespace tuvek {

ExamKeyboard::ExamKeyboard(QObject *parent)
    : QObject(parent)
{
    // Installed on the application, so key events addressed to the window are seen before the
    // window handles them.
    qApp->installEventFilter(this);
}

ExamKeyboard::~ExamKeyboard()
{
    qApp->removeEventFilter(this);
}

void ExamKeyboard::setPage(QQuickItem *page)
{
    if (m_page == page)
        return;
    m_page = page;
    Q_EMIT pageChanged();
}

void ExamKeyboard::setSubmitDialogOpen(bool open)
{
    if (m_submitDialogOpen == open)
        return;
    m_submitDialogOpen = open;
    // Reset on both opening and closing, so each showing starts with its key untaken.
    m_dialogKeyTaken = false;  // each showing of the dialog takes one Y or R
    Q_EMIT submitDialogOpenChanged();
}

ExamKeyboard::Action ExamKeyboard::decide(int key, Qt::KeyboardModifiers modifiers, bool press,
                                          bool autoRepeat, const Situation &situation, QString *letter)
{
    // Releases and auto-repeats never act, so holding N moves on only one question.
    if (!situation.pageShown || !press || autoRepeat)
        return Action::Pass;
    // Shift is not in this mask, so a shifted A still answers A.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Action::Pass;

    // The dialog is checked before somethingOver, so Y and R act even though the dialog itself
    // counts as a popup over the page.
    if (m_submitDialogOpen) {
        // After the first Y or R, every key is swallowed until the dialog state changes, so a
        // second press never reaches the page.
        if (m_dialogKeyTaken)
            return Action::Swallow;
        if (key == Qt::Key_Y || key == Qt::Key_R) {
            m_dialogKeyTaken = true;
            return key == Qt::Key_Y ? Action::Confirm : Action::Return;
        }
        return Action::Pass;
    }

    if (situation.somethingOver || situation.typingFocused)
        return Action::Pass;
    switch (key) {
    case Qt::Key_A:
    case Qt::Key_B:
    case Qt::Key_C:
    case Qt::Key_D: {
        // Qt::Key_A to Key_D are consecutive codes, so Key_C gives 'A' + 2, that is "C".
        const QString l = QString(QChar(u'A' + (key - Qt::Key_A)));
        // Swallowed rather than passed, so a locked or missing option letter never reaches other
        // handlers either.
        if (m_answersLocked || !m_optionLetters.contains(l))
            return Action::Swallow;
        if (letter)
            *letter = l;
        return Action::Answer;
    }
    case Qt::Key_N:
        return Action::Next;
    case Qt::Key_P:
        return Action::Previous;
    case Qt::Key_S:
        return Action::Submit;
    case Qt::Key_J:
        return Action::Jump;
    case Qt::Key_Question:
    case Qt::Key_F1:
        return Action::KeyMap;
    case Qt::Key_Escape:
    case Qt::Key_Back:
        return Action::Back;
    default:
        return Action::Pass;
    }
}

bool ExamKeyboard::popupOpen(QQuickWindow *window)
{
    if (!window)
        return false;
    // Only the content item's direct children are searched for a QQuickOverlay, the item that
    // holds the popups.
    const QList<QQuickItem *> top = window->contentItem()->childItems();
    for (QQuickItem *overlay : top) {
        if (!overlay->inherits("QQuickOverlay"))
            continue;
        // Focus anywhere inside the overlay means some popup has the keyboard.
        if (overlay->isAncestorOf(window->activeFocusItem()))
            return true;
        const QList<QQuickItem *> children = overlay->childItems();
        for (QQuickItem *child : children) {
            if (!child->isVisible())
                continue;
            // Anything in the overlay besides the popups themselves is the dimmer of a modal popup.
            if (!child->inherits("QQuickPopupItem") || child->hasFocus())
                return true;
        }
    }
    return false;
}

bool ExamKeyboard::typingFocused(QQuickWindow *window)
{
    // Walks from the focused item up through its parents, so a focus deep inside a text field or a
    // calculator item still counts.
    for (QQuickItem *item = window ? window->activeFocusItem() : nullptr; item; item = item->parentItem()) {
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            return true;
        if (item->property("takesTypedKeys").toBool())
            return true;
    }
    return false;
}

bool ExamKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    QQuickWindow *window = m_page ? m_page->window() : nullptr;
    // Events for other objects are ignored, and without a page or a window nothing is filtered.
    if (!window || watched != window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Returning false leaves shortcut handling alone; only the KeyPress acts, so each press is
    // handled once.
    if (type == QEvent::ShortcutOverride)
        return false;

    // pageShown needs both the pageActive binding from QML and the page's own visibility.
    const Situation situation{m_pageActive && m_page->isVisible(), popupOpen(window),
                              typingFocused(window)};
    QString letter;
    const Action action = decide(key->key(), key->modifiers(), true, key->isAutoRepeat(), situation,
                                 &letter);
    switch (action) {
    case Action::Pass:
        return false;
    case Action::Swallow:
        break;
    case Action::Answer:
        Q_EMIT answer(letter);
        break;
    case Action::Next:
        Q_EMIT next();
        break;
    case Action::Previous:
        Q_EMIT previous();
        break;
    case Action::Submit:
        Q_EMIT submit();
        break;
    case Action::Confirm:
        Q_EMIT confirm();
        break;
    case Action::Return:
        Q_EMIT returnToExam();
        break;
    case Action::Back:
        Q_EMIT back();
        break;
    case Action::Jump:
        Q_EMIT jump();
        break;
    case Action::KeyMap:
        Q_EMIT keyMap();
        break;
    }
    // Every action other than Pass, Swallow included, consumes the key.
    return true;
}

} // namespace tuvek
