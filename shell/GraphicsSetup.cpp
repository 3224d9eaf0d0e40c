#include "shell/GraphicsSetup.h"

#include "core/AppSettings.h"
#include "core/Preferences.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <unistd.h>
#endif

#if QT_CONFIG(opengl)
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#include <dxgi.h>
#elif defined(TUVEK_HAS_XCB)
#include <QtGui/qguiapplication_platform.h>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>
#define TUVEK_ASK_X_SERVER 1
#endif
#endif

namespace tuvek {

namespace {

const QString kProbeArgument = QStringLiteral("--probe-graphics");
// The last probe's finding and the system it was made on: {"environment": ..., "opengl": bool, "renderer": ...}
const QString kProbeKey = QStringLiteral("graphics_probe");

RendererOutcome &outcome()
{
    static RendererOutcome value;
    return value;
}

QStringList &probeLeading()
{
    static QStringList leading;
    return leading;
}

// What the automatic choice found out about the system.
struct Finding {
    bool known = false;    // false: the probe gave no answer (then software, the choice that always works)
    bool software = true;
    QString found;         // the OpenGL renderer or the adapter; empty without OpenGL
};

#ifdef Q_OS_WIN

// The adapter Direct3D would draw on (the first one, as Qt Quick takes it); dxgi.dll is loaded for the
// question only (Direct3D loads it again when the hardware path is taken).
Finding probeAdapter()
{
    Finding finding;
    HMODULE dxgi = LoadLibraryW(L"dxgi.dll");
    if (!dxgi)
        return finding;
    using CreateFactory = HRESULT(WINAPI *)(REFIID, void **);
    auto create = reinterpret_cast<CreateFactory>(reinterpret_cast<void *>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
    IDXGIFactory1 *factory = nullptr;
    if (create && SUCCEEDED(create(__uuidof(IDXGIFactory1), reinterpret_cast<void **>(&factory))) && factory) {
        IDXGIAdapter1 *adapter = nullptr;
        if (factory->EnumAdapters1(0, &adapter) == S_OK && adapter) {
            DXGI_ADAPTER_DESC1 desc{};
            if (SUCCEEDED(adapter->GetDesc1(&desc))) {
                finding.known = true;
                finding.found = QString::fromWCharArray(desc.Description);
                finding.software = renderer::isSoftwareAdapter(desc.VendorId, desc.DeviceId,
                                                               (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0);
            }
            adapter->Release();
        } else {
            finding.known = true; // no adapter at all: nothing to draw on but the processor
        }
        factory->Release();
    }
    FreeLibrary(dxgi);
    return finding;
}

#else

// What decides the OpenGL renderer here, cheap to read: the platform, the X server and whether it offers
// direct rendering, the GPU device nodes, the variables that steer Mesa and GLVND, and the program's own
// versions. A probe is remembered as long as this stays the same.
QString graphicsEnvironment()
{
    QStringList parts{QStringLiteral("platform ") + QGuiApplication::platformName(),
                      QStringLiteral("qt ") + QString::fromLatin1(qVersion()),
                      QStringLiteral("app ") + AppSettings::instance().productVersion};
#ifdef TUVEK_ASK_X_SERVER
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t *c = x11->connection();
        const xcb_setup_t *setup = c ? xcb_get_setup(c) : nullptr;
        if (setup) {
            parts << QStringLiteral("x %1 %2")
                         .arg(QString::fromLatin1(xcb_setup_vendor(setup), xcb_setup_vendor_length(setup)))
                         .arg(setup->release_number);
            static const char *const extensions[] = {"DRI3", "DRI2", "GLX"};
            xcb_query_extension_cookie_t cookies[3];
            for (int i = 0; i < 3; ++i)
                cookies[i] = xcb_query_extension(c, uint16_t(std::strlen(extensions[i])), extensions[i]);
            for (int i = 0; i < 3; ++i) {
                xcb_query_extension_reply_t *reply = xcb_query_extension_reply(c, cookies[i], nullptr);
                parts << QStringLiteral("%1 %2").arg(QLatin1String(extensions[i])).arg(reply && reply->present ? 1 : 0);
                std::free(reply);
            }
        }
    }
#endif
    parts << QStringLiteral("dri ")
                 + QDir(QStringLiteral("/dev/dri")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).join(',');
    parts << QStringLiteral("nvidia %1").arg(QFileInfo::exists(QStringLiteral("/dev/nvidia0")) ? 1 : 0);
    for (const char *name : {"LIBGL_ALWAYS_SOFTWARE", "LIBGL_ALWAYS_INDIRECT", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE",
                             "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES", "QT_XCB_GL_INTEGRATION", "QT_OPENGL"})
        if (qEnvironmentVariableIsSet(name))
            parts << QLatin1String(name) + QLatin1Char('=') + qEnvironmentVariable(name);
    return parts.join(QLatin1Char('\n'));
}

// The probe of this run, when one runs in the background.
struct BackgroundProbe {
    std::chrono::milliseconds delay{3000};
    bool running = false;
};

BackgroundProbe &backgroundProbe()
{
    static BackgroundProbe probe;
    return probe;
}

// Reads the probe's answer and keeps it, with the system it was made on, for the next start.
void keepProbeFinding(QProcess &probe, const QString &environment, double cpuMs)
{
    const QByteArray out = probe.readAllStandardOutput();
    const qsizetype at = out.indexOf("GL_RENDERER ");
    QString found;
    if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0 && at >= 0)
        found = QString::fromUtf8(out.mid(at + 12).split('\n').first().trimmed());
    // Otherwise the platform has no OpenGL, or its driver failed or crashed: the hardware path would too.
    const QJsonObject keep{{QStringLiteral("environment"), environment},
                           {QStringLiteral("opengl"), !found.isEmpty()},
                           {QStringLiteral("renderer"), found}};
    try {
        Preferences::instance()->setString(kProbeKey, QString::fromUtf8(QJsonDocument(keep).toJson(QJsonDocument::Compact)));
    } catch (const PreferencesException &) {
        // Probed again at the next start.
    }
    const bool software = found.isEmpty() || renderer::isSoftwareRasteriser(found);
    qInfo().noquote() << QStringLiteral("[Graphics] For the next start: %1 (%2; the probe's process %3 ms of CPU).")
                             .arg(found.isEmpty() ? QStringLiteral("no OpenGL") : QStringLiteral("OpenGL renderer \"%1\"").arg(found),
                                  software ? QStringLiteral("software renderer") : QStringLiteral("hardware renderer"))
                             .arg(cpuMs, 0, 'f', 1);
}

// Runs the probe in a process of its own, at low priority, a while after the start (when the first screen
// stands), and keeps its finding for the next start. Loading an OpenGL driver to find out costs a few
// hundred ms of CPU: the first start does not wait for it.
void startBackgroundProbe(const QString &environment)
{
    BackgroundProbe &state = backgroundProbe();
    state.running = true;
    QTimer::singleShot(state.delay, qApp, [environment] {
        auto *probe = new QProcess(qApp);
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
        probe->setProcessEnvironment(variables);
        probe->setProcessChannelMode(QProcess::SeparateChannels);
        probe->setChildProcessModifier([] { [[maybe_unused]] const int n = ::nice(10); });
        auto before = std::make_shared<rusage>();
        getrusage(RUSAGE_CHILDREN, before.get());
        auto *limit = new QTimer(probe);
        limit->setSingleShot(true);
        QObject::connect(probe, &QProcess::finished, qApp, [probe, environment, before] {
            rusage after{};
            getrusage(RUSAGE_CHILDREN, &after);
            auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
            const double cpu = ms(after.ru_utime) + ms(after.ru_stime) - ms(before->ru_utime) - ms(before->ru_stime);
            // A probe stopped by its time limit says nothing: the next start tries again.
            if (!probe->property("timedOut").toBool())
                keepProbeFinding(*probe, environment, cpu);
            backgroundProbe().running = false;
            probe->deleteLater();
        });
        QObject::connect(probe, &QProcess::errorOccurred, qApp, [probe](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                backgroundProbe().running = false;
                probe->deleteLater();
            }
        });
        QObject::connect(limit, &QTimer::timeout, probe, [probe] {
            probe->setProperty("timedOut", true);
            probe->kill();
        });
        probe->start(QCoreApplication::applicationFilePath(), probeLeading() + QStringList{kProbeArgument});
        limit->start(10000);
    });
}

// The OpenGL renderer from an earlier start when the system looks the same; otherwise unknown for this
// start (drawn by the software renderer, which works everywhere) while a probe finds it for the next.
Finding probeOpenGl(bool &remembered, bool &probing)
{
    const QString environment = graphicsEnvironment();
    Preferences *preferences = Preferences::instance();
    const QJsonObject kept = QJsonDocument::fromJson(preferences->getString(kProbeKey).value_or(QString()).toUtf8()).object();
    Finding finding;
    if (!kept.isEmpty() && kept.value(QStringLiteral("environment")).toString() == environment) {
        remembered = true;
        finding.known = true;
        finding.found = kept.value(QStringLiteral("renderer")).toString();
        finding.software = !kept.value(QStringLiteral("opengl")).toBool() || renderer::isSoftwareRasteriser(finding.found);
        return finding;
    }
    probing = true;
    finding.software = true;
    startBackgroundProbe(environment);
    return finding;
}

#endif

QString describe(const RendererOutcome &o)
{
    QString text = QStringLiteral("[Graphics] ") + (o.software ? QStringLiteral("Software renderer") : QStringLiteral("Hardware renderer"));
    if (o.asked != RendererMode::Automatic)
        return text + (o.byArgument ? QStringLiteral(" (--renderer %1).").arg(renderer::keyOf(o.asked))
                                    : QStringLiteral(" (chosen in the display settings)."));
    if (o.probingInBackground)
        return text + QStringLiteral(" (automatic: not yet known on this system; found out in the background for the next start).");
#ifdef Q_OS_WIN
    const QString what = o.found.isEmpty() ? QStringLiteral("no Direct3D adapter") : QStringLiteral("adapter \"%1\"").arg(o.found);
#else
    const QString what = o.found.isEmpty() ? QStringLiteral("no OpenGL") : QStringLiteral("OpenGL renderer \"%1\"").arg(o.found);
#endif
    const QString cost = QStringLiteral("%1 ms").arg(o.probeMs, 0, 'f', 1);
    return text + QStringLiteral(" (automatic: %1%2; %3).")
                      .arg(what, o.remembered ? QStringLiteral(", as found at an earlier start") : QString(), cost);
}

} // namespace

RendererOutcome chooseRenderer(const QStringList &arguments)
{
    RendererOutcome o;
    const renderer::Argument argument = renderer::fromArguments(arguments);
    if (argument.mode) {
        o.asked = *argument.mode;
        o.byArgument = true;
    } else {
        o.asked = renderer::modeOf(Preferences::instance()->getString(renderer::preferenceKey).value_or(QString()))
                      .value_or(RendererMode::Automatic);
    }
    if (o.asked == RendererMode::Automatic) {
        QElapsedTimer clock;
        clock.start();
#ifdef Q_OS_WIN
        const Finding finding = probeAdapter();
#else
        const Finding finding = probeOpenGl(o.remembered, o.probingInBackground);
#endif
        o.probeMs = double(clock.nsecsElapsed()) / 1e6;
        o.software = finding.software;
        o.found = finding.found;
    } else {
        o.software = o.asked == RendererMode::Software;
    }
    if (o.software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    outcome() = o;
    qInfo().noquote() << describe(o);
    return o;
}

const RendererOutcome &rendererInUse()
{
    return outcome();
}

bool isGraphicsProbe(const QStringList &arguments)
{
    return arguments.contains(kProbeArgument);
}

int runGraphicsProbe(int &argc, char **argv)
{
#if QT_CONFIG(opengl)
    QGuiApplication application(argc, argv);
    QOpenGLContext context;
    QOffscreenSurface surface;
    if (context.create()) {
        surface.setFormat(context.format());
        surface.create();
        if (context.makeCurrent(&surface)) {
            const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
            std::printf("GL_RENDERER %s\n", name ? name : "");
            std::fflush(stdout);
            context.doneCurrent();
            return 0;
        }
    }
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
    return 3;
}

void setGraphicsProbeArguments(const QStringList &leading)
{
    probeLeading() = leading;
}

// On Windows the adapter is read at once: nothing is found out in the background there.
void setBackgroundProbeDelay(std::chrono::milliseconds delay)
{
#ifdef Q_OS_WIN
    Q_UNUSED(delay);
#else
    backgroundProbe().delay = delay;
#endif
}

bool backgroundProbeRunning()
{
#ifdef Q_OS_WIN
    return false;
#else
    return backgroundProbe().running;
#endif
}

} // namespace tuvek
