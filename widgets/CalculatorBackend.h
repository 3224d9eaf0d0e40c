#pragma once

#include "providers/practice/Calculator.h"

#include <QObject>
#include <QQmlEngine>

namespace tuvek {

// The backend of CalculatorPanel: the calculator's state and the keyboard mapping. While the panel has
// the focus, every key the calculator knows and every other printable key is taken here, so nothing
// typed into the calculator reaches the page (an examination page would answer with it). Tab, Shift+Tab,
// Space and the arrow keys are left to focus movement and the focused key button.
// Keyboard: digits, "." or ",", + - * / (also x), Enter or = for the result, % percent, R or @ square
// root, N or F9 sign change, C clear, Delete clear entry, Backspace removes a digit, Escape asks to close.
class CalculatorBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString display READ display NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // The waiting operator as shown ("+", "−", "×", "÷"), or empty.
    Q_PROPERTY(QString pendingOperator READ pendingOperator NOTIFY changed)
public:
    using QObject::QObject;

    QString display() const { return m_calculator.display(); }
    bool hasError() const { return m_calculator.hasError(); }
    QString pendingOperator() const;

    // One calculator key (see Calculator for the characters).
    Q_INVOKABLE void press(const QString &key);
    // A key event reaching the panel; true when the calculator took it (the event is then accepted).
    Q_INVOKABLE bool handleKey(int key, const QString &text, int modifiers);

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    Calculator m_calculator;
};

} // namespace tuvek
