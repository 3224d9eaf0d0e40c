/*
 * Holds the app's look as one process-wide QML singleton. AppTheme keeps the text size and
 * high-contrast settings, and apply() rewrites its AppThemeData values in place, sets the
 * application font to the body size and signals both objects so that bindings refresh. A settings
 * change is applied first and then written to Preferences, and load() reads the settings back and
 * applies them.
 */
#include "widgets/AppTheme.h"

#include "core/Preferences.h"
#include "shell/QmlSingleton.h"

#include <QFont>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace tuvek {

void AppThemeData::setColours(bool on)
{
    // Stored along with the colours so that screens can switch their drawing style (icons, heavier
    // borders) on the same flag.
    highContrast = on;
    if (!on) {
        primary = QColor(0x1E, 0x3A, 0x8A);
        primaryLight = QColor(0x3B, 0x5B, 0xA5);
        secondary = QColor(0x10, 0xB9, 0x81);
        secondaryDark = QColor(0x05, 0x96, 0x69);
        error = QColor(0xDC, 0x26, 0x26);
        surface = QColor(0xFF, 0xFF, 0xFF);
        pageBackground = QColor(0xF9, 0xFA, 0xFB);
        text = QColor(0x11, 0x18, 0x27);
        textSecondary = QColor(0x6B, 0x72, 0x80);
        textMuted = QColor(0x6B, 0x72, 0x80);
        border = QColor(0xE5, 0xE7, 0xEB);
        onPrimary = QColor(0xFF, 0xFF, 0xFF);
        // These roles are assigned after primary because they copy it.
        listHighlight = primary;
        listHighlightText = onPrimary;
        focusRing = primary;
        focusRingWidth = 2;
        optionBorder = 1;
        optionSelectedBorder = 2;
        optionSelectedBorderColor = primary;
        optionStateIcons = false;
        outlinedButtonBorder = 1.4;
        inputBorder = 1.0;
        inputFocusBorder = 1.6;
    } else {
        // Black on white, dark brand colours, visible outlines, and states drawn with weight and icons.
        primary = QColor(0x1E, 0x3A, 0x8A);
        primaryLight = QColor(0x1E, 0x3A, 0x8A);
        secondary = QColor(0x06, 0x5F, 0x46);
        secondaryDark = QColor(0x06, 0x4E, 0x3B);
        error = QColor(0x99, 0x1B, 0x1B);
        surface = QColor(0xFF, 0xFF, 0xFF);
        pageBackground = QColor(0xFF, 0xFF, 0xFF);
        text = QColor(0x00, 0x00, 0x00);
        textSecondary = QColor(0x1F, 0x29, 0x37);
        textMuted = QColor(0x37, 0x41, 0x51);
        border = QColor(0x37, 0x41, 0x51);
        onPrimary = QColor(0xFF, 0xFF, 0xFF);
        listHighlight = QColor(0x00, 0x00, 0x00);
        listHighlightText = QColor(0xFF, 0xFF, 0xFF);
        focusRing = QColor(0x00, 0x00, 0x00);
        focusRingWidth = 3;
        optionBorder = 2;
        optionSelectedBorder = 4;
        optionSelectedBorderColor = QColor(0x00, 0x00, 0x00);
        optionStateIcons = true;
        outlinedButtonBorder = 2;
        inputBorder = 1.5;
        inputFocusBorder = 3;
    }
}

void AppThemeData::setScale(qreal scale)
{
    // Rounds half away from zero: at Large (1.25) the body size 14 becomes 17.5, then 18.
    auto sized = [scale](int normal) { return int(std::lround(normal * scale)); };
    textScale = scale;
    bodySize = sized(14);
    smallSize = sized(12);
    titleSize = sized(18);
    headlineSize = sized(24);
    controlTextSize = sized(15);
    // Buttons grow with their labels so that large text is never clipped.
    buttonHeight = std::max(54, sized(15) + 34);
}

AppTheme &AppTheme::instance()
{
    // Deliberately never freed, so it outlives any QML engine that shares it.
    static auto *theme = new AppTheme; // process-wide, never freed
    return *theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *)
{
    return sharedWithQml(instance());
}

qreal AppTheme::scaleOf(TextSize size)
{
    switch (size) {
    case Small: return 0.875;
    case Normal: return 1.0;
    case Large: return 1.25;
    case ExtraLarge: return 1.5;
    }
    // Reached only for a value outside the enumeration.
    return 1.0;
}

QString AppTheme::keyOf(TextSize size)
{
    switch (size) {
    case Small: return QStringLiteral("small");
    // Normal falls through to the shared default, which also covers values outside the
    // enumeration.
    case Normal: break;
    case Large: return QStringLiteral("large");
    case ExtraLarge: return QStringLiteral("extra_large");
    }
    return QStringLiteral("normal");
}

AppTheme::TextSize AppTheme::textSizeOf(const QString &key)
{
    // Normal is left out of the loop because every unmatched key, "normal" included, falls through
    // to it.
    for (TextSize size : {Small, Large, ExtraLarge})
        if (key == keyOf(size))
            return size;
    return Normal;
}

void AppTheme::apply()
{
    // Colours and sizes are all set before any signal, so bindings never see a mix of old and new
    // values.
    m_light.setColours(m_highContrast);
    m_light.setScale(scaleOf(m_textSize));
    // A process with only a QCoreApplication has no application font to set.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Text without a size of its own (and popups) takes the application font.
        QFont font = QGuiApplication::font();
        font.setPixelSize(m_light.bodySize);
        QGuiApplication::setFont(font);
    }
    Q_EMIT m_light.changed();
    Q_EMIT settingsChanged();
}

void AppTheme::setTextSize(TextSize size)
{
    // An unchanged value returns early, so nothing is applied or written again.
    if (size == m_textSize)
        return;
    m_textSize = size;
    apply();
    // The stored value is the key text, which textSizeOf reads back in load.
    Preferences::instance()->setString(textSizeKey, keyOf(size));
}

void AppTheme::setHighContrast(bool on)
{
    if (on == m_highContrast)
        return;
    m_highContrast = on;
    apply();
    Preferences::instance()->setString(highContrastKey, on ? QStringLiteral("true") : QStringLiteral("false"));
}

void AppTheme::load(Preferences *preferences)
{
    Preferences *store = preferences ? preferences : Preferences::instance();
    // A missing key gives an empty text, which reads as Normal.
    m_textSize = textSizeOf(store->getString(textSizeKey).value_or(QString()));
    // A missing key or any value other than "true" means high contrast is off.
    m_highContrast = store->getString(highContrastKey) == QStringLiteral("true");
    // Applies even when the values match the defaults, so that the font and the signals are set at
    // start-up.
    apply();
}

} // namespace tuvek
