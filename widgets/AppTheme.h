#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace tuvek {

// The colour roles and measures of the app's one light look. Screens bind to these through
// `AppTheme.light` and never repeat the values.
class AppThemeData : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // Colour roles
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor primaryLight MEMBER primaryLight CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor secondaryDark MEMBER secondaryDark CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted MEMBER textMuted CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    // Typography
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily MEMBER iconFontFamily CONSTANT)
    Q_PROPERTY(int bodySize MEMBER bodySize CONSTANT)
    Q_PROPERTY(int smallSize MEMBER smallSize CONSTANT)
    Q_PROPERTY(int titleSize MEMBER titleSize CONSTANT)
    Q_PROPERTY(int headlineSize MEMBER headlineSize CONSTANT)
    // Controls
    Q_PROPERTY(int buttonHeight MEMBER buttonHeight CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(qreal outlinedButtonBorder MEMBER outlinedButtonBorder CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(qreal inputBorder MEMBER inputBorder CONSTANT)
    Q_PROPERTY(qreal inputFocusBorder MEMBER inputFocusBorder CONSTANT)
    Q_PROPERTY(int headerHeight MEMBER headerHeight CONSTANT)
    // Layout: the widest a column of text and fields grows on a wide window (it is centred there).
    Q_PROPERTY(int readableWidth MEMBER readableWidth CONSTANT)
public:
    using QObject::QObject;

    QColor primary{0x1E, 0x3A, 0x8A};
    QColor primaryLight{0x3B, 0x5B, 0xA5}; // far end of the brand gradient
    QColor secondary{0x10, 0xB9, 0x81};
    QColor secondaryDark{0x05, 0x96, 0x69};
    QColor error{0xDC, 0x26, 0x26};
    QColor surface{0xFF, 0xFF, 0xFF};
    QColor pageBackground{0xF9, 0xFA, 0xFB};
    QColor text{0x11, 0x18, 0x27};
    QColor textSecondary{0x6B, 0x72, 0x80};
    QColor textMuted{0x9C, 0xA3, 0xAF};
    QColor border{0xE5, 0xE7, 0xEB};
    QColor onPrimary{0xFF, 0xFF, 0xFF};

    QString fontFamily = QStringLiteral("Poppins");
    QString iconFontFamily = QStringLiteral("Material Icons");
    int bodySize = 14;
    int smallSize = 12;
    int titleSize = 18;
    int headlineSize = 24;

    int buttonHeight = 54;
    int buttonRadius = 14;
    qreal outlinedButtonBorder = 1.4;
    int cardRadius = 16;
    int inputRadius = 12;
    qreal inputBorder = 1.0;
    qreal inputFocusBorder = 1.6;
    int headerHeight = 56;
    int readableWidth = 560;
};

// `AppTheme.light`: the one theme, installed by the app root.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tuvek::AppThemeData *light READ light CONSTANT)
public:
    static AppTheme &instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    AppThemeData *light() { return &m_light; }

private:
    AppTheme() = default;
    AppThemeData m_light;
};

// Square logo sizes in logical pixels; the value of each is its side length.
namespace LogoSize {
Q_NAMESPACE
QML_ELEMENT
enum Value { Xs = 24, Sm = 36, Md = 56, Lg = 88, Xl = 120 };
Q_ENUM_NS(Value)
} // namespace LogoSize

} // namespace tuvek
