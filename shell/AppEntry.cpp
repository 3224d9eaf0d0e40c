#include "shell/AppEntry.h"

#include "core/AppSettings.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeRecords.h"
#include "shell/AppStartup.h"
#include "services/NotificationService.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextStream>

namespace tuvek {

int runApp(int argc, char **argv)
{
    // The address override is checked before anything else starts, so a refused address never
    // reaches the window or the network.
    // Arguments are UTF-8: on Linux that is the locale's encoding, and the Windows host converts its
    // UTF-16 command line to UTF-8 before handing it over.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    AppSettings settings = AppSettings::instance();
    const QString refusal = settings.applyOverrides(arguments, qgetenv("TUVEK_API_BASE"));
    if (!refusal.isEmpty()) {
        QTextStream(stderr) << refusal << Qt::endl;
        return 2;
    }
    AppSettings::setInstance(settings);

    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("TUVEK JAMB AI"));
    QGuiApplication::setOrganizationName(QStringLiteral("TUVEK"));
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
