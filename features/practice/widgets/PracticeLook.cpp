/*
 * Pure helpers for the practice screens: screen-reader strings, timer text and fractions, and
 * option and timer colours. The PracticeLook singleton exposes them to QML, passing the light
 * theme's primary colour and turning QML ints into OptionState values. Question text goes through
 * prepareQuestionText, has its pictures replaced by their alternative text, and has its tags
 * stripped before it is read aloud.
 */
#include "features/practice/widgets/PracticeLook.h"

#include "features/practice/widgets/QuestionText.h"
#include "widgets/AppTheme.h"

#include <QMetaEnum>
#include <QStringList>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QVariantMap>

#include <algorithm>

namespace tuvek {

using namespace Qt::StringLiterals;

QString optionStateName(OptionState::Value state)
{
    // The Qt enum key has its first letter lowered, so Selected gives "OptionState.selected". A
    // value with no key gives just "OptionState.".
    QString name = QString::fromLatin1(QMetaEnum::fromType<OptionState::Value>().valueToKey(state));
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return u"OptionState."_s + name;
}

QString questionPlainText(const QString &text)
{
    // Nothing is loaded here: any origin keeps root-relative pictures (and their alternative text) in.
    static const QUrl anyOrigin(u"https://service.invalid"_s);
    // Text that is not HTML only needs its white space collapsed.
    const PreparedText prepared = prepareQuestionText(text, anyOrigin);
    if (!prepared.html)
        return prepared.text.simplified();
    // A picture is read as its alternative text.
    static const QRegularExpression image(u"<img\\b[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alt(u"\\balt\\s*=\\s*\"([^\"]*)\""_s, QRegularExpression::CaseInsensitiveOption);
    QString html;
    qsizetype from = 0;
    // The text between pictures is copied as is, and each <img> tag becomes its alt value with a
    // space on each side so it does not run into neighbouring words. A tag without alt leaves just
    // the spaces.
    for (auto it = image.globalMatch(prepared.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += prepared.text.mid(from, m.capturedStart(0) - from);
        html += u' ' + alt.match(m.captured(0)).captured(1) + u' ';
        from = m.capturedEnd(0);
    }
    html += prepared.text.mid(from);
    QString plain = QTextDocumentFragment::fromHtml(html).toPlainText();
    // Removes the placeholder character that QTextDocument leaves for any picture still in the
    // HTML.
    plain.remove(QChar::ObjectReplacementCharacter);
    return plain.simplified();
}

QString timeLeftText(int remainingSeconds)
{
    // Negative input counts as 0. For example, 7197 gives "119 minutes 57 seconds", 60 gives "1
    // minute" because zero seconds are dropped once there are minutes, and 0 gives "0 seconds".
    const int r = std::max(0, remainingSeconds);
    const int minutes = r / 60;
    const int seconds = r % 60;
    QStringList parts;
    if (minutes > 0)
        parts << (minutes == 1 ? u"1 minute"_s : u"%1 minutes"_s.arg(minutes));
    if (seconds > 0 || minutes == 0)
        parts << (seconds == 1 ? u"1 second"_s : u"%1 seconds"_s.arg(seconds));
    return parts.join(u' ');
}

QString questionAccessibleName(int number, int total, const QString &text)
{
    return u"Question %1 of %2: "_s.arg(number).arg(total) + questionPlainText(text);
}

QString optionAccessibleName(const QString &letter, const QString &text, OptionState::Value state, bool chosen)
{
    QString name = u"Option "_s + letter;
    const QString words = questionPlainText(text);
    if (!words.isEmpty())
        name += u", "_s + words;
    // A wrong option is always the candidate's pick, so it reads as selected even when `chosen` is
    // false.
    if (chosen || state == OptionState::Selected || state == OptionState::Wrong)
        name += u", selected"_s;
    if (state == OptionState::Correct)
        name += u", correct"_s;
    else if (state == OptionState::Wrong)
        name += u", wrong"_s;
    return name;
}

OptionColors optionColors(OptionState::Value state, const QColor &primary)
{
    const QColor white(0xFF, 0xFF, 0xFF);
    switch (state) {
    case OptionState::Selected: {
        QColor tint = primary;
        // A selected tile uses the primary colour at 8% opacity as its background.
        tint.setAlphaF(0.08f);
        return {tint, primary, primary, white};
    }
    case OptionState::Correct:
        return {QColor(0xE8, 0xF5, 0xE9), QColor(0x43, 0xA0, 0x47), QColor(0x43, 0xA0, 0x47), white};
    case OptionState::Wrong:
        return {QColor(0xFF, 0xEB, 0xEE), QColor(0xE5, 0x39, 0x35), QColor(0xE5, 0x39, 0x35), white};
    case OptionState::Idle:
        break;
    }
    // Idle shares these colours with any value the switch does not name.
    return {white, QColor(0xE0, 0xE0, 0xE0), QColor(0xEE, 0xEE, 0xEE), QColor(0x61, 0x61, 0x61)};
}

QString formatRemaining(int remainingSeconds)
{
    const int r = std::max(0, remainingSeconds);
    // Both fields are padded to at least two digits with zeros. For example, 65 gives "01:05" and
    // -5 gives "00:00".
    return u"%1:%2"_s.arg(r / 60, 2, 10, QChar(u'0')).arg(r % 60, 2, 10, QChar(u'0'));
}

QColor timerColor(int remainingSeconds, const QColor &primary)
{
    // Both bounds are inclusive: 60 takes the first colour, 61 and 600 take the second, and 601
    // takes the primary.
    if (remainingSeconds <= 60)
        return QColor(0xE5, 0x39, 0x35);
    if (remainingSeconds <= 600)
        return QColor(0xF5, 0x7C, 0x00);
    return primary;
}

double timerFraction(int remainingSeconds, int totalSeconds)
{
    // A zero or negative total returns 0 instead of dividing by it.
    if (totalSeconds <= 0)
        return 0;
    return std::clamp(double(remainingSeconds) / totalSeconds, 0.0, 1.0);
}

PracticeLook *PracticeLook::create(QQmlEngine *, QJSEngine *)
{
    return new PracticeLook;
}

QColor PracticeLook::timerColor(int remaining) const
{
    return tuvek::timerColor(remaining, AppTheme::instance().light()->primary);
}

QVariantMap PracticeLook::optionColors(int state) const
{
    // QML's int is clamped into the enum's range, so 7 reads as Wrong and -1 reads as Idle.
    const OptionColors c = tuvek::optionColors(OptionState::Value(std::clamp(state, 0, 3)),
                                               AppTheme::instance().light()->primary);
    return {{u"background"_s, c.background}, {u"border"_s, c.border}, {u"badge"_s, c.badge},
            {u"badgeLetter"_s, c.badgeLetter}};
}

} // namespace tuvek
