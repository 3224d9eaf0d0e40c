#include "shell/AppStartup.h"

#include "widgets/AppTheme.h"
#include "widgets/PasswordAccessibility.h"
#include "shell/AppRouter.h"
#include "shell/QmlModule.h"
#include "shell/RootSetup.h"
#include "shell/SystemFonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QResource>
#include <QScreen>

namespace tuvek {

namespace {
std::function<void(QQuickWindow *)> &shownHook()
{
    static std::function<void(QQuickWindow *)> hook;
    return hook;
}

std::function<void(QQuickWindow *)> &windowPlacer()
{
    static std::function<void(QQuickWindow *)> placer;
    return placer;
}

// Start-up size, centred on the window's screen; on a screen smaller than the window the title bar stays
// on the screen.
void centreWindow(QQuickWindow *window)
{
    window->resize(480, 800);
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->setPosition(area.x() + qMax(0, (area.width() - window->width()) / 2),
                        area.y() + qMax(0, (area.height() - window->height()) / 2));
}
} // namespace

void prepareApplication()
{
    const AppThemeData *theme = AppTheme::instance().light();
    QFont font(theme->fontFamily);
    font.setPixelSize(theme->bodySize);
    QGuiApplication::setFont(font);
    AppTheme::instance().load(); // the candidate's text size and contrast, kept from the last run
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void loadAppFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const AppThemeData *theme = AppTheme::instance().light();
    keepSystemCopiesOut({theme->fontFamily, theme->iconFontFamily});
    QDirIterator fonts(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
    while (fonts.hasNext()) {
        const QString file = fonts.next();
        // A font stored uncompressed in the program is handed over where it lies: the font database and
        // FreeType then read it in place (a file path would make each keep a copy of its own).
        const QResource resource(file);
        const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
            ? QFontDatabase::addApplicationFontFromData(
                  QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size()))
            : QFontDatabase::addApplicationFont(file);
        if (id < 0)
            qWarning().noquote() << "[Theme] Could not load font" << file;
    }
}

void prepareWindow(QQuickWindow *window)
{
    window->setFlags((window->flags() & ~Qt::FramelessWindowHint) | Qt::Window | Qt::WindowTitleHint
                     | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window->setWindowStates(Qt::WindowNoState);
    if (auto &placer = windowPlacer())
        placer(window);
    else
        centreWindow(window);
    window->setMinimumSize(QSize(400, 600));
    window->setTitle(QStringLiteral("TUVEK JAMB AI"));
    window->show();
    window->raise();
    window->requestActivate();
    if (auto &hook = shownHook())
        hook(window);
}

QQuickWindow *loadRoot(QQmlApplicationEngine &engine)
{
    ensureQmlModule(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Tuvek/shell/Main.qml")));
    const auto roots = engine.rootObjects();
    auto *root = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (root) {
        // After Qt Quick is set up, so that the password fields' accessibility comes before its own.
        installPasswordAccessibility();
        setUpRoot(root);
    }
    return root;
}

void setWindowPlacer(std::function<void(QQuickWindow *)> placer)
{
    windowPlacer() = std::move(placer);
}

void setWindowShownHook(std::function<void(QQuickWindow *)> hook)
{
    shownHook() = std::move(hook);
}

} // namespace tuvek
