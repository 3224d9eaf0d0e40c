// The screenshot tour: opens every route in the app's window, offscreen, and saves one PNG per route
// into build/tour/ (or $TUVEK_TOUR_DIR). The API base points at a loopback server with no routes
// besides those the fixtures add, so nothing leaves the machine.
#include "TourFixtures.h"

#include "core/AppSettings.h"
#include "shell/AppNotices.h"
#include "shell/AppRouter.h"
#include "shell/AppStartup.h"
#include "services/NotificationService.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <memory>
#include "support/QmlErrorGate.h"

using namespace tuvek;

namespace {
// Reports whether any pixel differs from the top-left one and stops at the first that does. A
// blank grab, all one colour, is read in full and gives false.
bool hasMoreThanOneColour(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}
} // namespace

// Opens each tour stop in one shared window, with one server, one engine and one stepped animation
// driver for all slots. The route rows run in tourStops order, and everyRouteHasItsPicture checks
// the files they wrote, so it has to run after them.
class TestTour : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    tour::SteppedAnimationDriver m_animations;
    QDir m_out;

    // Every wait for animations in this test goes through the stepped driver, given a time in
    // milliseconds.
    void settle(int realMs) { m_animations.settle(realMs); }

    void takePicture(const tour::TourStop &stop, const QString &name, QSize size)
    {
        // The saved size is the logical size times the device pixel ratio; for example, 480 by 800
        // at a ratio of 2 gives 960 by 1600.
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size * m_window->devicePixelRatio());
        const QString file = m_out.filePath(name + QStringLiteral(".png"));
        QVERIFY(image.save(file));
        qInfo().noquote() << "[Tour]" << stop.path << "->" << file;

        // Reading the file back checks what was written to disk, not only the grab that is still
        // in memory.
        const QImage saved(file);
        QVERIFY(!saved.isNull());
        QVERIFY2(hasMoreThanOneColour(saved), qPrintable(file + " is blank"));
    }

private slots:
    void initTestCase()
    {
        const QByteArray dir = qgetenv("TUVEK_TOUR_DIR");
        // Pictures go to TUVEK_TOUR_DIR when it is set, else to TUVEK_BINARY_DIR, or "build",
        // followed by "/tour".
        m_out = QDir(dir.isEmpty() ? qEnvironmentVariable("TUVEK_BINARY_DIR", "build") + "/tour"
                                   : QString::fromLocal8Bit(dir));
        QVERIFY(m_out.mkpath("."));

        // startTourApp fills in the server and the engine through the unique_ptrs it is passed.
        m_window = tour::startTourApp(m_server, m_engine, m_animations);
        QVERIFY(m_window);
        // A tour asked to draw with the hardware renderer really does (it needs OpenGL, as under Xvfb).
        const QString renderer = qEnvironmentVariable("TUVEK_TOUR_RENDERER");
        // The renderer is only known once the scene graph has been initialized.
        QTRY_VERIFY(m_window->isSceneGraphInitialized());
        const bool software = m_window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
        qInfo().noquote() << "[Tour] Drawn with the" << (software ? "software" : "hardware") << "renderer";
        // With no request made, either renderer is accepted. The value "software" requires the
        // software API, and any other value requires a hardware one.
        if (!renderer.isEmpty())
            QVERIFY2(software == (renderer == QLatin1String("software")),
                     qPrintable("the tour was asked to draw with the " + renderer + " renderer"));
    }

    // One row per stop, named by its path; the row carries only the index, and route looks the
    // stop up again.
    void route_data()
    {
        QTest::addColumn<int>("index");
        const auto stops = tour::tourStops();
        for (int i = 0; i < stops.size(); ++i)
            QTest::newRow(qPrintable(stops.at(i).path)) << i;
    }
    void route()
    {
        QFETCH(int, index);
        const tour::TourStop stop = tour::tourStops().at(index);
        tour::TourContext context{*m_server, *m_engine, m_window};
        // On failure, the router's location is printed to show where opening the stop ended.
        QVERIFY2(tour::openStop(stop, context, m_animations), qPrintable(appRouter().location()));

        // Each stop is taken at the narrow window the app opens with and at a wide desktop window.
        const QString name = stop.file.isEmpty() ? tour::fileNameFor(stop.path) : stop.file;
        takePicture(stop, name, QSize(480, 800));
        // Under X (the hardware tour) the window takes its new size once the window system says so.
        m_window->resize(1280, 800);
        QTRY_COMPARE(m_window->contentItem()->size(), QSizeF(1280, 800));
        // Animations started by the resize are stepped to rest before the wide picture is taken.
        settle(0);
        takePicture(stop, name + QStringLiteral("_wide"), QSize(1280, 800));
        m_window->resize(480, 800);
        QTRY_COMPARE(m_window->contentItem()->size(), QSizeF(480, 800));
        // The narrow size is restored and the display reset before the next stop, so each stop
        // starts from the same window.
        tour::setDisplay();
        settle(0);
    }

    // The shared widgets in one picture (widgets.png), with a screen below so the back button shows.
    void widgetGallery()
    {
        appRouter().go("/home");
        // With two entries on the router's stack, the header's back button is shown; the task is
        // kept until the slot ends.
        auto pushed = appRouter().push("/info");
        QQmlComponent component(m_engine.get());
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek
Window {
    width: 480; height: 800; visible: true
    color: AppTheme.light.pageBackground
    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        BrandHeader {
            Layout.fillWidth: true
            title: "Messages from the service with a long title"
            showBack: true
            actions: [ MaterialIcon { name: "notifications"; size: 24 } ]
        }
        ColumnLayout {
            Layout.margins: 16
            spacing: 12
            AppTextField { Layout.fillWidth: true; placeholderText: "Phone number" }
            AppTextField { Layout.fillWidth: true; text: "Focused"; focus: true }
            AppFilledButton { text: "Log in" }
            AppFilledButton { text: "Busy"; busy: true }
            AppOutlinedButton { text: "Create account" }
            AppTextButton { text: "Forgot password?" }
            AppCard {
                Layout.fillWidth: true
                RowLayout {
                    anchors.fill: parent
                    BrandLogo { size: LogoSize.Md }
                    BrandLogo { size: LogoSize.Md; source: "qrc:/missing.png" }
                    Label { text: "A card"; Layout.fillWidth: true }
                }
            }
        }
        EmptyState {
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "inbox"
            title: "No messages yet"
            message: "Messages from TUVEK JAMB AI will appear here."
            actionLabel: "Refresh"
            action: function() {}
        }
    }
}
)", QUrl("qrc:/Tuvek/tour/Gallery.qml"));
        std::unique_ptr<QObject> gallery(component.create());
        QVERIFY2(gallery, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(gallery.get());
        // The gallery is a window of its own, destroyed when the slot returns; 300 ms lets its
        // animations end before the grab.
        settle(300);
        const QString file = m_out.filePath(QStringLiteral("widgets.png"));
        QVERIFY(window->grabWindow().save(file));
        QVERIFY(hasMoreThanOneColour(QImage(file)));
        appRouter().go("/home");
    }

    // The examination aids on their own (calculator.png): the calculator in the middle of a sum and
    // both time warnings.
    void examAids()
    {
        QQmlComponent component(m_engine.get());
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek
Window {
    width: 480; height: 800; visible: true
    color: AppTheme.light.pageBackground
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        TimeWarningNotice { Layout.fillWidth: true; visible: true; secondsLeft: 600 }
        TimeWarningNotice { Layout.fillWidth: true; visible: true; secondsLeft: 300 }
        CalculatorPanel {
            objectName: "calculator"
            focus: true
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 320
            Layout.preferredHeight: 460
        }
        Item { Layout.fillHeight: true }
    }
}
)", QUrl("qrc:/Tuvek/tour/ExamAids.qml"));
        std::unique_ptr<QObject> aids(component.create());
        QVERIFY2(aids, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(aids.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The window is exposed and activated first, so the key clicks reach the focused
        // calculator.
        window->requestActivate();
        settle(100);
        // Types 12.5 * 4 + one key at a time, leaving the sum open.
        for (char key : QByteArray("12.5*4+"))
            QTest::keyClick(window, key);
        settle(100);
        const QString file = m_out.filePath(QStringLiteral("calculator.png"));
        QVERIFY(window->grabWindow().save(file));
        QVERIFY(hasMoreThanOneColour(QImage(file)));
    }

    // A dialog over a screen, with a notice at the bottom (dialog.png).
    void dialogAndNotice()
    {
        appRouter().go("/home");
        settle(0);
        // The dialog is placed on the current page of the app's window, so the notice bar of that
        // same window shows in the grab.
        auto *page = m_window->property("stackView").value<QQuickItem *>()->property("currentItem").value<QQuickItem *>();
        QQmlComponent component(m_engine.get());
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek
AppDialog {
    title: "Resume your session?"
    Label {
        width: parent.width
        text: "You have an unfinished practice session. Resume it where you left off?"
        wrapMode: Text.Wrap
        color: AppTheme.light.textSecondary
    }
    buttons: [
        AppTextButton { text: "Cancel" },
        AppFilledButton { text: "Resume"; compact: true }
    ]
}
)", QUrl("qrc:/Tuvek/tour/Dialog.qml"));
        QPointer<QObject> dialog = component.createWithInitialProperties({{"parent", QVariant::fromValue(page)}});
        QVERIFY2(dialog, qPrintable(component.errorString()));
        dialog->setParent(page);
        QMetaObject::invokeMethod(dialog, "open");
        AppNotices::instance().show(QStringLiteral("Welcome back"));
        settle(0);
        auto *bar = m_window->findChild<QQuickItem *>("notice");
        QVERIFY(bar->isVisible());
        const QString file = m_out.filePath(QStringLiteral("dialog.png"));
        QVERIFY(m_window->grabWindow().save(file));
        appRouter().go("/home");
        // Dismisses the notice explicitly, since it does not go away on navigation.
        AppNotices::instance().hide();
        settle(0);
        // The dialog must be gone or hidden after go, as in the shell tests.
        QVERIFY(!dialog || !dialog->property("visible").toBool());
    }

    // Runs after the route rows and checks both the coverage of the router's route table and the
    // files those rows saved.
    void everyRouteHasItsPicture()
    {
        // Every route has at least one picture; some screens have more (dialogs, errors).
        QSet<int> toured;
        for (const auto &stop : tour::tourStops())
            toured.insert(AppRouter::match(stop.path).route);
        for (int i = 0; i < AppRouter::routes().size(); ++i)
            QVERIFY2(toured.contains(i), qPrintable(AppRouter::routes().at(i).pattern));
        for (const auto &stop : tour::tourStops()) {
            const QString name = stop.file.isEmpty() ? tour::fileNameFor(stop.path) : stop.file;
            // Each stop must have both its narrow picture and its "_wide" picture.
            for (const QString &suffix : {QString(), QStringLiteral("_wide")}) {
                const QString file = m_out.filePath(name + suffix + QStringLiteral(".png"));
                QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            }
        }
    }
};

TUVEK_QML_TEST_MAIN(TestTour)
#include "tst_tour.moc"
