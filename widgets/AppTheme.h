#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace tuvek {

class Preferences;

// The colour roles and measures of the installed look. Screens bind to these through `AppTheme.light`
// and never repeat the values. The text sizes follow the chosen text size and the colour roles follow
// the high-contrast setting, so every binding updates when the candidate changes them.
class AppThemeData : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // Colour roles
    Q_PROPERTY(QColor primary MEMBER primary NOTIFY changed)
    Q_PROPERTY(QColor primaryLight MEMBER primaryLight NOTIFY changed)
    Q_PROPERTY(QColor secondary MEMBER secondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryDark MEMBER secondaryDark NOTIFY changed)
    Q_PROPERTY(QColor error MEMBER error NOTIFY changed)
    Q_PROPERTY(QColor surface MEMBER surface NOTIFY changed)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground NOTIFY changed)
    Q_PROPERTY(QColor text MEMBER text NOTIFY changed)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary NOTIFY changed)
    Q_PROPERTY(QColor textMuted MEMBER textMuted NOTIFY changed)
    Q_PROPERTY(QColor border MEMBER border NOTIFY changed)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary NOTIFY changed)
    // The highlighted entry of a drop-down list (the one the arrows or the pointer are on).
    Q_PROPERTY(QColor listHighlight MEMBER listHighlight NOTIFY changed)
    Q_PROPERTY(QColor listHighlightText MEMBER listHighlightText NOTIFY changed)
    // Accessibility: the ring around the control that has the keyboard focus, and how answer options and
    // other choices show their state besides colour (border weight; the high-contrast look adds an icon).
    Q_PROPERTY(bool highContrast MEMBER highContrast NOTIFY changed)
    Q_PROPERTY(QColor focusRing MEMBER focusRing NOTIFY changed)
    Q_PROPERTY(qreal focusRingWidth MEMBER focusRingWidth NOTIFY changed)
    Q_PROPERTY(qreal optionBorder MEMBER optionBorder NOTIFY changed)
    Q_PROPERTY(qreal optionSelectedBorder MEMBER optionSelectedBorder NOTIFY changed)
    Q_PROPERTY(QColor optionSelectedBorderColor MEMBER optionSelectedBorderColor NOTIFY changed)
    Q_PROPERTY(bool optionStateIcons MEMBER optionStateIcons NOTIFY changed)
    // Typography: every size is the normal size times `textScale` (rounded).
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily MEMBER iconFontFamily CONSTANT)
    Q_PROPERTY(qreal textScale MEMBER textScale NOTIFY changed)
    Q_PROPERTY(int bodySize MEMBER bodySize NOTIFY changed)
    Q_PROPERTY(int smallSize MEMBER smallSize NOTIFY changed)
    Q_PROPERTY(int titleSize MEMBER titleSize NOTIFY changed)
    Q_PROPERTY(int headlineSize MEMBER headlineSize NOTIFY changed)
    Q_PROPERTY(int controlTextSize MEMBER controlTextSize NOTIFY changed)
    // Controls
    Q_PROPERTY(int buttonHeight MEMBER buttonHeight NOTIFY changed)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(qreal outlinedButtonBorder MEMBER outlinedButtonBorder NOTIFY changed)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(qreal inputBorder MEMBER inputBorder NOTIFY changed)
    Q_PROPERTY(qreal inputFocusBorder MEMBER inputFocusBorder NOTIFY changed)
    Q_PROPERTY(int headerHeight MEMBER headerHeight CONSTANT)
    // Layout: the widest a column of text and fields grows on a wide window (it is centred there).
    Q_PROPERTY(int readableWidth MEMBER readableWidth CONSTANT)
public:
    using QObject::QObject;

    // The colour roles of the normal look and of the high-contrast look (every text colour at least
    // 7:1 against every background it is drawn on).
    void setColours(bool highContrast);
    // Sizes for `scale` (1 = normal).
    void setScale(qreal scale);

    QColor primary{0x1E, 0x3A, 0x8A};
    QColor primaryLight{0x3B, 0x5B, 0xA5}; // far end of the brand gradient
    QColor secondary{0x10, 0xB9, 0x81};
    QColor secondaryDark{0x05, 0x96, 0x69};
    QColor error{0xDC, 0x26, 0x26};
    QColor surface{0xFF, 0xFF, 0xFF};
    QColor pageBackground{0xF9, 0xFA, 0xFB};
    QColor text{0x11, 0x18, 0x27};
    QColor textSecondary{0x6B, 0x72, 0x80};
    QColor textMuted{0x6B, 0x72, 0x80}; // hints must still read at 4.5:1
    QColor border{0xE5, 0xE7, 0xEB};
    QColor listHighlight{0x1E, 0x3A, 0x8A};
    QColor listHighlightText{0xFF, 0xFF, 0xFF};
    QColor onPrimary{0xFF, 0xFF, 0xFF};

    bool highContrast = false;
    QColor focusRing{0x1E, 0x3A, 0x8A};
    qreal focusRingWidth = 2;
    qreal optionBorder = 1;
    qreal optionSelectedBorder = 2;
    QColor optionSelectedBorderColor{0x1E, 0x3A, 0x8A};
    bool optionStateIcons = false;

    QString fontFamily = QStringLiteral("Poppins");
    QString iconFontFamily = QStringLiteral("Material Icons");
    qreal textScale = 1;
    int bodySize = 14;
    int smallSize = 12;
    int titleSize = 18;
    int headlineSize = 24;
    int controlTextSize = 15; // labels of buttons and text in fields

    int buttonHeight = 54;
    int buttonRadius = 14;
    qreal outlinedButtonBorder = 1.4;
    int cardRadius = 16;
    int inputRadius = 12;
    qreal inputBorder = 1.0;
    qreal inputFocusBorder = 1.6;
    int headerHeight = 56;
    int readableWidth = 560;

Q_SIGNALS:
    void changed();
};

// `AppTheme.light`: the installed look, set up by the app root. The candidate's display settings (text
// size and high contrast) change its values in place and are kept in the preferences store.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tuvek::AppThemeData *light READ light CONSTANT)
    Q_PROPERTY(TextSize textSize READ textSize NOTIFY settingsChanged)
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY settingsChanged)
public:
    enum TextSize { Small, Normal, Large, ExtraLarge };
    Q_ENUM(TextSize)

    static AppTheme &instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    AppThemeData *light() { return &m_light; }

    TextSize textSize() const { return m_textSize; }
    bool highContrast() const { return m_highContrast; }
    static qreal scaleOf(TextSize size);
    // "small", "normal", "large", "extra_large" (the stored values); unknown texts read as Normal.
    static QString keyOf(TextSize size);
    static TextSize textSizeOf(const QString &key);

    // Apply at once and keep in the preferences store; throws PreferencesException when the store
    // refuses (the change stays applied for this run).
    void setTextSize(TextSize size);
    void setHighContrast(bool on);
    // Reads the kept settings from `preferences` (the process-wide store when none) and applies them.
    void load(Preferences *preferences = nullptr);

    static inline const QString textSizeKey = QStringLiteral("display_text_size");
    static inline const QString highContrastKey = QStringLiteral("display_high_contrast");

Q_SIGNALS:
    void settingsChanged();

private:
    AppTheme() = default;
    void apply();

    AppThemeData m_light;
    TextSize m_textSize = Normal;
    bool m_highContrast = false;
};

// Square logo sizes in logical pixels; the value of each is its side length.
namespace LogoSize {
Q_NAMESPACE
QML_ELEMENT
enum Value { Xs = 24, Sm = 36, Md = 56, Lg = 88, Xl = 120 };
Q_ENUM_NS(Value)
} // namespace LogoSize

} // namespace tuvek
