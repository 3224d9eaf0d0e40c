/*
 * Connects CalculatorPanel to Calculator. handleKey turns key events into one-character calculator
 * keys and press forwards them; each key the calculator accepts emits changed, so the display,
 * error and operator properties are read again.
 */
#include "widgets/CalculatorBackend.h"

namespace tuvek {

QString CalculatorBackend::pendingOperator() const
{
    const std::optional<QChar> op = m_calculator.pendingOperator();
    if (!op)
        return {};
    // Maps the stored ASCII operators to the typographic signs shown on the panel; an unknown
    // operator shows nothing.
    switch (op->unicode()) {
    case u'+': return QStringLiteral("+");
    case u'-': return QStringLiteral("\u2212");
    case u'*': return QStringLiteral("\u00D7");
    case u'/': return QStringLiteral("\u00F7");
    }
    return {};
}

void CalculatorBackend::press(const QString &key)
{
    // Empty or longer keys are ignored; changed is emitted only when the calculator's press
    // returns true.
    if (key.size() == 1 && m_calculator.press(key.at(0)))
        Q_EMIT changed();
}

bool CalculatorBackend::handleKey(int key, const QString &text, int modifiers)
{
    // Shift is not tested, so shifted characters such as "+" and "*" still reach the text checks
    // below.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false; // shortcuts of the window
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Space:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Returned unhandled so that focus movement and the focused key button keep working.
        return false;
    case Qt::Key_Escape:
        Q_EMIT closeRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(QStringLiteral("="));
        return true;
    case Qt::Key_Backspace:
        press(QStringLiteral("<"));
        return true;
    case Qt::Key_Delete:
        press(QStringLiteral("E"));
        return true;
    case Qt::Key_F9:
        press(QStringLiteral("n"));
        return true;
    }
    // Non-printable keys that have no case above, such as function keys other than F9, pass on to
    // the page.
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    const QChar c = text.at(0);
    if (c.isDigit() || QStringLiteral(".+-*/=%").contains(c))
        press(text);
    else if (c == u',')
        press(QStringLiteral("."));
    else if (c == u'x' || c == u'X')
        press(QStringLiteral("*"));
    else if (c == u'r' || c == u'R' || c == u'@')
        press(QStringLiteral("r"));
    else if (c == u'n' || c == u'N')
        press(QStringLiteral("n"));
    else if (c == u'c' || c == u'C')
        press(QStringLiteral("C"));
    // Any other printable key is swallowed: it must not reach the page.
    return true;
}

} // namespace tuvek
