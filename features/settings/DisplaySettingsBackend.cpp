/*
 * Exposes text size, high contrast, pace cue and renderer choice to the settings page. The first
 * three pass through AppTheme and PaceCueSetting, whose own change signals are forwarded as
 * changed. The renderer is read from and written to Preferences under renderer::preferenceKey. A
 * PreferencesException while saving shows a notice instead of propagating.
 */
#include "features/settings/DisplaySettingsBackend.h"

#include "core/Preferences.h"
#include "core/RendererChoice.h"
#include "providers/practice/PaceCueSetting.h"
#include "shell/AppNotices.h"
#include "widgets/AppTheme.h"

namespace tuvek {

DisplaySettingsBackend::DisplaySettingsBackend(QObject *parent)
    : QObject(parent)
{
    // Forwarding these signals makes the page follow changes made anywhere else in the app.
    connect(&AppTheme::instance(), &AppTheme::settingsChanged, this, &DisplaySettingsBackend::changed);
    connect(PaceCueSetting::instance(), &PaceCueSetting::changed, this, &DisplaySettingsBackend::changed);
}

int DisplaySettingsBackend::textSize() const
{
    return AppTheme::instance().textSize();
}

void DisplaySettingsBackend::setTextSize(int size)
{
    // An out-of-range value is ignored silently, so an index from textSizeLabels maps directly to
    // an AppTheme size.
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

int DisplaySettingsBackend::renderer() const
{
    const auto kept = Preferences::instance()->getString(renderer::preferenceKey);
    // A missing or unrecognised stored key reads as Automatic.
    return int(renderer::modeOf(kept.value_or(QString())).value_or(RendererMode::Automatic));
}

void DisplaySettingsBackend::setRenderer(int mode)
{
    // Out-of-range values and the mode already stored are ignored, so no change is signalled.
    if (mode < int(RendererMode::Automatic) || mode > int(RendererMode::Hardware) || mode == renderer())
        return;
    try {
        Preferences::instance()->setString(renderer::preferenceKey, renderer::keyOf(RendererMode(mode)));
    } catch (const PreferencesException &) {
        AppNotices::instance().show(rendererNotKeptText);
    }
    // Emitted even when the save failed; bindings then re-read renderer(), which still returns the
    // stored value.
    Q_EMIT changed();
}

QStringList DisplaySettingsBackend::rendererLabels()
{
    return {QStringLiteral("Automatic"), QStringLiteral("Compatible (software)"), QStringLiteral("Hardware")};
}

// The mode in use is passed in by the caller, because the renderer choice only takes effect at the
// next start.
QString DisplaySettingsBackend::rendererNote(bool software)
{
    return QStringLiteral("Applies the next time the app starts. In use now: %1.")
        .arg(software ? QStringLiteral("compatible (software)") : QStringLiteral("hardware"));
}

} // namespace tuvek
