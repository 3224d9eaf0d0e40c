/*
 * Pure rules for the Windows host, with no shared state. They convert command-line arguments from
 * UTF-16 to UTF-8 strictly, and scale the opening window placement by the monitor DPI before
 * keeping it inside the work area. They also map the light-theme setting to the dark-mode
 * attribute, recognise theme-change messages and map the host outcome to an exit code.
 * windowPlacement chains physicalPlacement and then keptInWorkArea, and argumentToUtf8 cuts the
 * argument before utf8FromUtf16 converts it.
 */
#include "rules/HostRules.h"

#include <algorithm>

namespace tuvek::host {

namespace {

bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Writes one code point as one to four bytes. The callers only pass values up to U+10FFFF that are
// not surrogates. Example: U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::optional<std::string> utf8FromUtf16(std::u16string_view units)
{
    std::string out;
    // One byte per unit is a lower bound, and it is exact for ASCII.
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A low surrogate reached here has no high surrogate before it, because valid pairs are
        // consumed together below.
        if (isLowSurrogate(u))
            return std::nullopt;
        if (!isHighSurrogate(u)) {
            appendUtf8(out, u);
            continue;
        }
        if (i + 1 >= units.size() || !isLowSurrogate(units[i + 1]))
            return std::nullopt;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
        appendUtf8(out, c);
        ++i;
    }
    return out;
}

std::string argumentToUtf8(std::u16string_view units)
{
    // find returns npos when there is no NUL, so min picks the limit, and substr clamps it to the
    // view's size.
    units = units.substr(0, std::min(units.find(u'\0'), kMaxArgumentUnits));
    return utf8FromUtf16(units).value_or(std::string());
}

std::vector<std::string> entryArguments(std::span<const std::u16string> commandLine)
{
    std::vector<std::string> arguments;
    if (commandLine.empty())
        return arguments;
    // Safe from underflow because the empty case returned above.
    arguments.reserve(commandLine.size() - 1);
    for (const std::u16string &argument : commandLine.subspan(1))
        arguments.push_back(argumentToUtf8(argument));
    return arguments;
}

WindowPlacement physicalPlacement(WindowPlacement logical, unsigned dpi)
{
    // At 144 dpi the scale is 1.5, so {10, 10, 1280, 720} becomes {15, 15, 1920, 1080}. The casts
    // truncate the results toward zero.
    const double scale = (dpi == 0 ? 96u : dpi) / 96.0;
    const auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
    return {scaled(logical.x), scaled(logical.y), scaled(logical.width), scaled(logical.height)};
}

WindowPlacement keptInWorkArea(WindowPlacement placement, WindowPlacement workArea)
{
    if (workArea.width <= 0 || workArea.height <= 0)
        return placement;
    placement.width = std::min(placement.width, workArea.width);
    placement.height = std::min(placement.height, workArea.height);
    // Shrinking first keeps clamp's upper bound at or above its lower one. On a {0, 0, 1366, 728}
    // work area, {15, 15, 1920, 1080} becomes {0, 0, 1366, 728}.
    placement.x = std::clamp(placement.x, workArea.x, workArea.x + workArea.width - placement.width);
    placement.y = std::clamp(placement.y, workArea.y, workArea.y + workArea.height - placement.height);
    return placement;
}

std::optional<std::uint32_t> darkModeValue(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    // A light-theme value of 0 means dark, so the result is 1. Any nonzero value gives 0.
    return *appsUseLightTheme == 0 ? 1u : 0u;
}

bool meansThemeChange(std::uint32_t message, std::u16string_view settingName)
{
    if (message == kColorizationChangedMessage)
        return true;
    return message == kSettingChangeMessage && settingName == u"ImmersiveColorSet";
}

int exitCode(HostOutcome outcome)
{
    return outcome == HostOutcome::Closed ? 0 : 1;
}

} // namespace tuvek::host
