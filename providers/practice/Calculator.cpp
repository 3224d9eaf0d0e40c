/*
 * A key-driven calculator with no operator precedence. `press` dispatches each key to one handler.
 * The shown number is either the typed entry text or `m_value`, depending on `m_typing`. A pending
 * operator waits with its left side in `m_accumulator` until the next operator or "=" applies it.
 * Every result passes through `format` before it is kept, and a set error flag blocks every key
 * except C and E.
 */
#include "providers/practice/Calculator.h"

#include <cmath>

namespace tuvek {

namespace {
// Beyond this the display cannot show the number meaningfully.
constexpr double largestShown = 1e99;

int digitCount(const QString &entry)
{
    int n = 0;
    for (QChar c : entry)
        n += c.isDigit() ? 1 : 0;
    return n;
}
} // namespace

QString Calculator::format(double value)
{
    // Returning early keeps -0 from showing as "-0".
    if (value == 0)
        return QStringLiteral("0"); // also -0
    // Round to 10 significant digits first, so binary noise (0.30000000000000004) disappears.
    QString text = QString::number(value, 'g', maxDigits);
    if (text.contains(QLatin1Char('e'))) {
        // Scientific form only for what 10 digits cannot show plainly.
        const double rounded = text.toDouble();
        const double magnitude = std::fabs(rounded);
        // For example, 0.00001234 comes out of 'g' as 1.234e-05; it lies in this range, so it is
        // rewritten as 0.000012340000 and trimmed below to 0.00001234.
        if (magnitude >= 1e-9 && magnitude < 1e10)
            text = QString::number(rounded, 'f', 12);
        else
            return text;
    }
    // Zeros are trimmed only after a decimal point, so "100" stays whole.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

bool Calculator::press(QChar key)
{
    const char16_t k = key.unicode();
    if (k == u'C') {
        *this = Calculator();
        return true;
    }
    if (k == u'E') {
        // E clears everything when an error is shown; otherwise it clears only the entry.
        if (m_error)
            *this = Calculator();
        else
            clearEntry();
        return true;
    }
    // Unknown keys are rejected before the error check, so they return false even while "Error" is
    // shown.
    const bool known = key.isDigit() || QStringLiteral(".+-*/=%rn<").contains(key);
    if (!known)
        return false;
    if (m_error)
        return true; // only C or E leave the error
    if (key.isDigit())
        digit(key);
    else if (k == u'.')
        point();
    else if (k == u'=')
        equals();
    else if (k == u'%')
        percent();
    else if (k == u'r')
        squareRoot();
    else if (k == u'n')
        negate();
    else if (k == u'<')
        backspace();
    else
        operation(key);
    return true;
}

void Calculator::pressAll(const QString &keys)
{
    for (QChar key : keys)
        press(key);
}

QString Calculator::display() const
{
    if (m_error)
        return QStringLiteral("Error");
    return m_typing ? m_entry : format(m_value);
}

double Calculator::current() const
{
    // A half-typed entry such as "3." reads as 3.
    return m_typing ? m_entry.toDouble() : m_value;
}

void Calculator::showResult(double value)
{
    m_typing = false;
    // A result produced while an operator waits, as from % or r, serves as that operator's second
    // number.
    m_operandReady = m_pending.has_value();
    if (!std::isfinite(value) || std::fabs(value) > largestShown) {
        m_error = true;
        m_pending.reset();
        m_lastOp.reset();
        return;
    }
    // What is shown is what counts on: 0.1 + 0.2 continues as 0.3.
    m_value = format(value).toDouble();
}

void Calculator::digit(QChar d)
{
    // The first digit after a result or an operator starts a fresh entry; with no operator
    // waiting, the repeat memory of "=" is forgotten.
    if (!m_typing) {
        m_entry = QStringLiteral("0");
        m_typing = true;
        m_operandReady = true;
        if (!m_pending)
            m_lastOp.reset(); // a new calculation
    }
    // Only digits count toward the limit, not the sign or the point.
    if (digitCount(m_entry) >= maxDigits)
        return;
    const bool negative = m_entry.startsWith(QLatin1Char('-'));
    const QString body = negative ? m_entry.mid(1) : m_entry;
    // A lone "0" is replaced rather than extended, so "0" followed by 5 gives "5", while "0."
    // followed by 5 gives "0.5".
    const QString next = body == QStringLiteral("0") ? QString(d) : body + d;
    m_entry = negative ? QStringLiteral("-") + next : next;
}

void Calculator::point()
{
    if (!m_typing) {
        m_entry = QStringLiteral("0");
        m_typing = true;
        m_operandReady = true;
        if (!m_pending)
            m_lastOp.reset();
    }
    if (!m_entry.contains(QLatin1Char('.')) && digitCount(m_entry) < maxDigits)
        m_entry += QLatin1Char('.');
}

std::optional<double> Calculator::apply(double a, QChar op, double b)
{
    switch (op.unicode()) {
    case u'+': return a + b;
    case u'-': return a - b;
    case u'*': return a * b;
    case u'/':
        if (b == 0)
            return std::nullopt;
        return a / b;
    }
    return b;
}

void Calculator::operation(QChar op)
{
    // For 2 + 3 ×, this computes 5, shows it, and keeps it as the left side of ×; then 4 = gives
    // 20.
    if (m_pending && m_operandReady) {
        // Chained: the waiting operation is done first.
        const std::optional<double> result = apply(m_accumulator, *m_pending, current());
        if (!result) {
            m_error = true;
            m_pending.reset();
            return;
        }
        showResult(*result);
        if (m_error)
            return;
    } else if (!m_pending) {
        m_value = current();
        m_typing = false;
    }
    // An operator right after another replaces it.
    m_accumulator = m_value;
    m_pending = op;
    m_operandReady = false;
    m_lastOp.reset();
}

void Calculator::equals()
{
    std::optional<double> result;
    if (m_pending) {
        const double operand = current();
        result = apply(m_accumulator, *m_pending, operand);
        // These are kept for repeating: after 2 + 3 = shows 5, pressing = again computes 5 + 3 =
        // 8.
        m_lastOp = m_pending;
        m_lastOperand = operand;
        m_pending.reset();
        m_operandReady = false;
    } else if (m_lastOp) {
        result = apply(current(), *m_lastOp, m_lastOperand);
    } else {
        // With nothing to apply, "=" only commits the entry, so "3." then = shows 3.
        showResult(current());
        return;
    }
    if (!result) {
        m_error = true;
        m_lastOp.reset();
        return;
    }
    showResult(*result);
}

void Calculator::percent()
{
    const double x = current();
    double value = x / 100;
    // For 200 + 10 %, this gives 200 × 10 / 100 = 20 as the second number, and = then shows 220.
    if (m_pending && (*m_pending == u'+' || *m_pending == u'-'))
        value = m_accumulator * x / 100;
    showResult(value);
}

void Calculator::squareRoot()
{
    const double x = current();
    if (x < 0) {
        m_error = true;
        m_pending.reset();
        m_lastOp.reset();
        return;
    }
    showResult(std::sqrt(x));
}

void Calculator::negate()
{
    if (m_typing) {
        if (m_entry.startsWith(QLatin1Char('-')))
            m_entry.remove(0, 1);
        else if (m_entry.toDouble() != 0 || m_entry.contains(QLatin1Char('.')))
            m_entry.prepend(QLatin1Char('-'));
        return;
    }
    m_value = -m_value;
    m_operandReady = m_pending.has_value();
}

void Calculator::clearEntry()
{
    m_entry = QStringLiteral("0");
    m_typing = true;
    // The zeroed entry counts as a second number only when an operator is waiting.
    m_operandReady = m_pending.has_value();
}

void Calculator::backspace()
{
    if (!m_typing)
        return;
    m_entry.chop(1);
    // For example, "-5" becomes "-", which is reset to "0".
    if (m_entry.isEmpty() || m_entry == QStringLiteral("-"))
        m_entry = QStringLiteral("0");
}

} // namespace tuvek
