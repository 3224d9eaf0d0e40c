#pragma once

#include "core/RendererChoice.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace tuvek {

// What the app draws with in this run, decided once at start.
struct RendererOutcome {
    RendererMode asked = RendererMode::Automatic; // by --renderer, else by the display settings
    bool byArgument = false;
    bool software = false;
    // Automatic only: what the system draws with (the OpenGL renderer, or the Direct3D adapter), empty
    // when it has no OpenGL at all; how long finding out took; whether an earlier start's finding was
    // reused (the system looked the same).
    QString found;
    double probeMs = 0;
    bool remembered = false;
    // Automatic on a system not probed before (Linux): this start draws with the software renderer while
    // the probe runs in the background; its finding is kept for the next start.
    bool probingInBackground = false;
};

// Chooses the renderer before the first window exists: "--renderer" among `arguments`, else the
// candidate's choice in the display settings, else automatic. Software makes Qt Quick use its software
// renderer; hardware leaves Qt Quick's default graphics API. Logs one "[Graphics]" line. Call once,
// after the QGuiApplication exists and before any Qt Quick window is created.
RendererOutcome chooseRenderer(const QStringList &arguments);

// The outcome of chooseRenderer in this run (a default outcome when it never ran, as in tests).
const RendererOutcome &rendererInUse();

// True when the program was started as the probe of the automatic choice (Linux): it then runs only
// runGraphicsProbe. The probe runs in a process of its own, because an OpenGL driver, once loaded, stays
// in a process for good (Mesa's llvmpipe with LLVM: tens of MB and over 100 ms of CPU).
bool isGraphicsProbe(const QStringList &arguments);
// Creates an OpenGL context on the platform the app would use and prints its renderer
// ("GL_RENDERER <text>"); exit code 0, or 3 without OpenGL.
int runGraphicsProbe(int &argc, char **argv);
// The probe is this program started with "--probe-graphics"; a program that starts the app from its own
// entry (a benchmark) names the arguments that lead there.
void setGraphicsProbeArguments(const QStringList &leading);
// The background probe starts this long after chooseRenderer (3 s unless set); whether it is still to
// finish in this run.
void setBackgroundProbeDelay(std::chrono::milliseconds delay);
bool backgroundProbeRunning();

} // namespace tuvek
