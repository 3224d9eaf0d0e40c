#include "shell/AppEntry.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/ProcessStart.h"
#include "core/RendererChoice.h"
#include "features/splash/SplashBackend.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeRecords.h"
#include "shell/AppStartup.h"
#include "shell/GraphicsSetup.h"
#include "services/NotificationService.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextStream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tuvek {

namespace {

#ifndef Q_OS_WIN
// The logo at the sizes window managers and task bars use: the window carries all of them (about 100 KB),
// rather than the 512 px logo alone (1 MB) for every one of them to scale down.
QIcon logoIcon()
{
    const QImage logo(QStringLiteral(":/Tuvek/assets/logo.png"));
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(logo.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return icon;
}
#endif

} // namespace

int runApp(int argc, char **argv)
{
#if defined(__GLIBC__)
    // The C library gives every thread that allocates an arena of its own (up to eight per core) and keeps
    // what each one freed: on a machine short of memory two are enough for the few threads this program
    // runs (the interface, the network, the QML loader, the picture reader).
    mallopt(M_ARENA_MAX, 2);
#endif
    // The splash screen counts its wait from the moment the candidate started the program (here, when
    // the system cannot say).
    SplashBackend::setProgramStart(Clock::system(),
                                   Clock::system()->monotonic() - timeSinceProcessStart().value_or(std::chrono::microseconds(0)));
    // The address override is checked before anything else starts, so a refused address never
    // reaches the window or the network.
    // Arguments are UTF-8: on Linux that is the locale's encoding, and the Windows host converts its
    // UTF-16 command line to UTF-8 before handing it over.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    // The automatic renderer choice starts this program again as its probe (see GraphicsSetup.h).
    if (isGraphicsProbe(arguments))
        return runGraphicsProbe(argc, argv);
    AppSettings settings = AppSettings::instance();
    QString refusal = settings.applyOverrides(arguments, qgetenv("TUVEK_API_BASE"));
    if (refusal.isEmpty())
        refusal = renderer::fromArguments(arguments).refusal;
    if (!refusal.isEmpty()) {
        QTextStream(stderr) << refusal << Qt::endl;
        return 2;
    }
    AppSettings::setInstance(settings);

    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TUVEK JAMB AI"));
    QGuiApplication::setOrganizationName(QStringLiteral("TUVEK"));
    chooseRenderer(arguments); // before the first window: Qt Quick keeps one renderer per process
#ifndef Q_OS_WIN
    // The window's icon is the brand logo, and the desktop matches the window to the menu entry
    // ("tuvek-jamb-ai.desktop" of the Linux package). On Windows the host gives the window the program's
    // icon resource.
    QGuiApplication::setWindowIcon(logoIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("tuvek-jamb-ai"));
#endif
    prepareApplication();
    NotificationService::instance().init();
    // The running practice session hears of the app going to the background and back.
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &application,
                     [](Qt::ApplicationState state) {
                         if (PracticeNotifier *practice = PracticeNotifier::createdInstance())
                             practice->onApplicationStateChanged(state);
                     });

    QQmlApplicationEngine engine;
    QQuickWindow *window = loadRoot(engine);
    if (!window)
        return 1;
    prepareWindow(window);
    const int code = application.exec();
    // Answers still on their way to the disk get there now, while the worker thread can still run (on
    // Windows, no thread runs any more once static objects are destroyed).
    PracticeOutbox::shutDown();
    PracticeRecords::shutDown();
    return code;
}

} // namespace tuvek
