#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tuvek {

// How the app draws its screens. Software is Qt Quick's own software renderer: no OpenGL or Direct3D at
// all, light on memory and quick on a computer without a working GPU driver. Hardware is Qt Quick's
// default graphics API (OpenGL on Linux, Direct3D 11 on Windows). Automatic takes software when the
// system's graphics turn out to be a software rasteriser anyway (Mesa's llvmpipe, softpipe or swrast;
// Windows' Microsoft Basic Render Driver, WARP), else hardware.
enum class RendererMode { Automatic, Software, Hardware };

namespace renderer {

// The preferences key of the candidate's choice ("auto", "software", "hardware"); read at start only.
inline const QString preferenceKey = QStringLiteral("display_renderer");

// "auto", "software" or "hardware".
QString keyOf(RendererMode mode);
// The mode of a stored or typed key; none for anything else.
std::optional<RendererMode> modeOf(const QString &key);

// "--renderer auto|software|hardware" (or "--renderer=...") among the program's arguments: `mode` when
// given and valid, `refusal` (the message to show) when the value is missing or unknown; neither when the
// argument is absent. The last one given counts.
struct Argument {
    std::optional<RendererMode> mode;
    QString refusal;
};
Argument fromArguments(const QStringList &arguments);

// True when an OpenGL renderer string (GL_RENDERER) names one of Mesa's software rasterisers, or
// Windows' software adapter under Mesa's Direct3D 12 driver.
bool isSoftwareRasteriser(const QString &openGlRenderer);

// True when a Direct3D adapter (DXGI_ADAPTER_DESC1) is Windows' software one: flagged as software, or the
// Microsoft Basic Render Driver (vendor 0x1414, device 0x8c), which is WARP.
bool isSoftwareAdapter(quint32 vendorId, quint32 deviceId, bool softwareFlag);

} // namespace renderer
} // namespace tuvek
