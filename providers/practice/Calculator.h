#pragma once

#include <QString>

#include <optional>

namespace tuvek {

// The examination's pocket calculator, without operator precedence: each operator applies to the
// running result as soon as the next one (or "=") is pressed, so 2 + 3 × 4 = gives 20.
// Keys are single characters:
//   0-9 .      digits and the decimal point (at most `maxDigits` digits per number)
//   + - * /    the four operations; pressing another operator before a number replaces it
//   =          result; pressing it again repeats the last operation on the result
//   %          percent: with + or - a percentage of the running result (200 + 10 % gives 20), with
//              * or / the number divided by 100, alone the number divided by 100
//   r          square root of the number shown
//   n          sign change of the number shown
//   C          clear everything
//   E          clear entry: the number being typed becomes 0, the running result stays
//   <          remove the last typed digit
// Division by zero, the root of a negative number and results too large to show leave "Error" on the
// display until C or E; other keys are ignored meanwhile.
class Calculator
{
public:
    static constexpr int maxDigits = 10;

    // Returns false when the key is not one of the above (nothing changes).
    bool press(QChar key);
    // Presses each character in turn.
    void pressAll(const QString &keys);

    QString display() const;
    bool hasError() const { return m_error; }
    // The operator waiting for its second number ("+", "-", "*", "/"), or none.
    std::optional<QChar> pendingOperator() const { return m_pending; }

    // Display form of a value: at most 10 significant digits, so 0.1 + 0.2 shows 0.3.
    static QString format(double value);

private:
    void digit(QChar d);
    void point();
    void operation(QChar op);
    void equals();
    void percent();
    void squareRoot();
    void negate();
    void clearEntry();
    void backspace();
    double current() const;
    void showResult(double value);
    std::optional<double> apply(double a, QChar op, double b);

    QString m_entry;                 // the number being typed, when typing
    double m_value = 0;              // the number shown when not typing
    double m_accumulator = 0;        // the running result while an operator waits
    std::optional<QChar> m_pending;  // the waiting operator
    std::optional<QChar> m_lastOp;   // for repeated "="
    double m_lastOperand = 0;
    bool m_typing = false;
    bool m_operandReady = false;     // a second number for the waiting operator is shown
    bool m_error = false;
};

} // namespace tuvek
