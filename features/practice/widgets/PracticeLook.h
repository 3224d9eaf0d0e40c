#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tuvek {

// The look of one answer option.
namespace OptionState {
Q_NAMESPACE
QML_ELEMENT
enum Value { Idle, Selected, Correct, Wrong };
Q_ENUM_NS(Value)
} // namespace OptionState

// "OptionState.idle", "OptionState.selected", ...
QString optionStateName(OptionState::Value state);

// The colours of an option tile in one state.
struct OptionColors {
    QColor background;
    QColor border;
    QColor badge;
    QColor badgeLetter;
};
OptionColors optionColors(OptionState::Value state, const QColor &primary);

// What a screen reader reads of a question, option or explanation text: its words without tags, each
// picture as its alternative text, white space collapsed.
QString questionPlainText(const QString &text);
// What a screen reader says for an option: "Option B, <text>", then ", selected" when it is the
// candidate's answer and ", correct" or ", wrong" when it is judged.
QString optionAccessibleName(const QString &letter, const QString &text, OptionState::Value state, bool chosen);

// What a screen reader says for the question: "Question 3 of 40: <text>" (the text without tags).
QString questionAccessibleName(int number, int total, const QString &text);

// The countdown of the timed mode: "mm:ss" with unwrapped minutes (7200 s -> "120:00").
QString formatRemaining(int remainingSeconds);
// The time left in words for screen readers, to the second like the digits: "119 minutes 57 seconds",
// "1 minute", "1 second", "0 seconds".
QString timeLeftText(int remainingSeconds);
// Red at a minute or less, orange up to ten minutes, the primary colour above.
QColor timerColor(int remainingSeconds, const QColor &primary);
// remaining / total, clamped to 0..1.
double timerFraction(int remainingSeconds, int totalSeconds);

// The practice screens' text colour, whatever the theme says.
inline const QColor practiceTextColor{0x11, 0x18, 0x27};

// `PracticeLook` for QML: the option and timer rules above.
class PracticeLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor text READ text CONSTANT)
public:
    static PracticeLook *create(QQmlEngine *, QJSEngine *);

    QColor text() const { return practiceTextColor; }
    Q_INVOKABLE QString formatRemaining(int remaining) const { return tuvek::formatRemaining(remaining); }
    Q_INVOKABLE QColor timerColor(int remaining) const;
    Q_INVOKABLE QString timeLeftText(int remaining) const { return tuvek::timeLeftText(remaining); }
    Q_INVOKABLE double timerFraction(int remaining, int total) const { return tuvek::timerFraction(remaining, total); }
    // {background, border, badge, badgeLetter}
    Q_INVOKABLE QVariantMap optionColors(int state) const;
    Q_INVOKABLE QString questionAccessibleName(int number, int total, const QString &text) const
    {
        return tuvek::questionAccessibleName(number, total, text);
    }
    Q_INVOKABLE QString optionAccessibleName(const QString &letter, const QString &text, int state, bool chosen) const
    {
        return tuvek::optionAccessibleName(letter, text, OptionState::Value(state), chosen);
    }

private:
    using QObject::QObject;
};

} // namespace tuvek
