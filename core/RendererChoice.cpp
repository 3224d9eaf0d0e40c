/*
 * Maps renderer modes to and from their stored keys, reads the --renderer choice from the command
 * line, and recognises software rasterisers by OpenGL renderer name or by Direct3D adapter.
 */
#include "core/RendererChoice.h"

#include <QRegularExpression>

namespace tuvek::renderer {

QString keyOf(RendererMode mode)
{
    switch (mode) {
    case RendererMode::Software:
        return QStringLiteral("software");
    case RendererMode::Hardware:
        return QStringLiteral("hardware");
    case RendererMode::Automatic:
        break;
    }
    // Reached for Automatic and for any value outside the listed cases.
    return QStringLiteral("auto");
}

// Matching is exact and case-sensitive, so "Software" gives none.
std::optional<RendererMode> modeOf(const QString &key)
{
    for (RendererMode mode : {RendererMode::Automatic, RendererMode::Software, RendererMode::Hardware})
        if (key == keyOf(mode))
            return mode;
    return std::nullopt;
}

Argument fromArguments(const QStringList &arguments)
{
    static const QString name = QStringLiteral("--renderer");
    Argument result;
    // Every occurrence replaces the previous result. For example, "--renderer gpu
    // --renderer=software" first sets a refusal, then the mode software with an empty refusal.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        QString value;
        if (a == name) {
            // A following argument that begins with "--" is not taken as the value; it is examined
            // on the next pass.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--"))) {
                result = {std::nullopt, QStringLiteral("--renderer needs auto, software or hardware.")};
                continue;
            }
            value = arguments.at(++i);
        } else if (a.startsWith(name + QLatin1Char('='))) {
            value = a.mid(name.size() + 1);
        } else {
            continue;
        }
        const std::optional<RendererMode> mode = modeOf(value);
        result = mode ? Argument{mode, {}}
                      : Argument{std::nullopt, QStringLiteral("--renderer takes auto, software or hardware, not \"%1\".").arg(value)};
    }
    return result;
}

bool isSoftwareRasteriser(const QString &openGlRenderer)
{
    // "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer" (classic swrast), "swrast", and
    // Mesa's Direct3D 12 driver on WARP ("D3D12 (Microsoft Basic Render Driver)", WSL without a GPU);
    // never a hardware name that merely contains the letters.
    static const QRegularExpression software(
        QStringLiteral("\\b(llvmpipe|softpipe|swrast|software rasterizer|microsoft basic render driver)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // The word boundaries keep names that merely contain these letters inside a longer word from
    // matching.
    return software.match(openGlRenderer).hasMatch();
}

bool isSoftwareAdapter(quint32 vendorId, quint32 deviceId, bool softwareFlag)
{
    // The flag alone is enough; otherwise only this one vendor and device pair counts.
    return softwareFlag || (vendorId == 0x1414 && deviceId == 0x8c);
}

} // namespace tuvek::renderer
