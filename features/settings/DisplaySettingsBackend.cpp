#include "features/settings/DisplaySettingsBackend.h"

#include "core/Preferences.h"
#include "providers/practice/PaceCueSetting.h"
#include "shell/AppNotices.h"
#include "widgets/AppTheme.h"

namespace tuvek {

DisplaySettingsBackend::DisplaySettingsBackend(QObject *parent)
    : QObject(parent)
{
    connect(&AppTheme::instance(), &AppTheme::settingsChanged, this, &DisplaySettingsBackend::changed);
    connect(PaceCueSetting::instance(), &PaceCueSetting::changed, this, &DisplaySettingsBackend::changed);
}

int DisplaySettingsBackend::textSize() const
{
    return AppTheme::instance().textSize();
}

void DisplaySettingsBackend::setTextSize(int size)
{
    if (size < AppTheme::Small || size > AppTheme::ExtraLarge)
        return;
    try {
        AppTheme::instance().setTextSize(AppTheme::TextSize(size));
    } catch (const PreferencesException &) {
        AppNotices::instance().show(notKeptText);
    }
}

bool DisplaySettingsBackend::highContrast() const
{
    return AppTheme::instance().highContrast();
}

void DisplaySettingsBackend::setHighContrast(bool on)
{
    try {
        AppTheme::instance().setHighContrast(on);
    } catch (const PreferencesException &) {
        AppNotices::instance().show(notKeptText);
    }
}

bool DisplaySettingsBackend::paceCue() const
{
    return PaceCueSetting::instance()->enabled();
}

void DisplaySettingsBackend::setPaceCue(bool on)
{
    try {
        PaceCueSetting::instance()->setEnabled(on);
    } catch (const PreferencesException &) {
        AppNotices::instance().show(notKeptText);
    }
}

QStringList DisplaySettingsBackend::textSizeLabels()
{
    return {QStringLiteral("Small"), QStringLiteral("Normal"), QStringLiteral("Large"), QStringLiteral("Extra large")};
}

} // namespace tuvek
