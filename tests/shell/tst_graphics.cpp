// The renderer choice: its rules (the --renderer argument, the stored key, software rasterisers and
// adapters by name), how a start chooses (argument over the display settings over automatic; automatic
// reusing its probe only while the system looks the same), and the graphics choice of the display
// settings dialog, worked with the mouse and the keyboard; and the app's fonts, never the system's copies.
#include "core/Preferences.h"
#include "core/RendererChoice.h"
#include "features/settings/DisplaySettingsBackend.h"
#include "shell/AppNotices.h"
#include "shell/AppStartup.h"
#include "shell/GraphicsSetup.h"
#include "shell/QmlModule.h"
#include "shell/SystemFonts.h"
#include "support/QmlErrorGate.h"
#include "support/ScreenQuery.h"
#include "widgets/AppTheme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tuvek;

// Registering the type is what lets std::optional<RendererMode> be a QTest data column and be
// fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<tuvek::RendererMode>)

namespace {
// The automatic choice keeps its probe here as compact JSON. The helpers below read and forge it
// directly.
const QString kProbeKey = QStringLiteral("graphics_probe");

QJsonObject keptProbe()
{
    // A missing key turns into an empty document and so an empty object. This is what the checks
    // for "nothing kept" rely on.
    return QJsonDocument::fromJson(Preferences::instance()->getString(kProbeKey).value_or(QString()).toUtf8()).object();
}

void keepProbe(const QJsonObject &probe)
{
    // Lets a test overwrite the kept probe, for example with another renderer name or another
    // environment.
    Preferences::instance()->setString(kProbeKey, QString::fromUtf8(QJsonDocument(probe).toJson(QJsonDocument::Compact)));
}

QPoint centreOf(QQuickItem *item)
{
    // QTest clicks on a window expect scene coordinates, so the item's centre is mapped to the
    // scene and rounded to whole pixels.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
} // namespace

class TestGraphics : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the stores made so far. Every fresh store gets its own file name, so a test never
    // sees what an earlier one kept.
    int m_stores = 0;

    // A fresh preferences store, as on a computer where the app never ran.
    void freshPreferences()
    {
        // The first call makes prefs1.json, the next prefs2.json, and so on.
        Preferences::setInstance(new Preferences(m_dir.filePath(QStringLiteral("prefs%1.json").arg(++m_stores))));
    }

private slots:
    // The rows fix the rules. A missing argument gives no mode and no refusal. Both "--renderer x"
    // and "--renderer=x" work. Values are lower case only. The last occurrence decides, even when
    // it is the bad one.
    void argument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<RendererMode>>("mode");
        QTest::addColumn<bool>("refused");
        using M = std::optional<RendererMode>;
        QTest::newRow("absent") << QStringList{"app", "--api-base", "http://127.0.0.1:1"} << M() << false;
        QTest::newRow("auto") << QStringList{"app", "--renderer", "auto"} << M(RendererMode::Automatic) << false;
        QTest::newRow("software") << QStringList{"app", "--renderer", "software"} << M(RendererMode::Software) << false;
        QTest::newRow("hardware with =") << QStringList{"app", "--renderer=hardware"} << M(RendererMode::Hardware) << false;
        QTest::newRow("last one counts") << QStringList{"app", "--renderer", "software", "--renderer=hardware"}
                                         << M(RendererMode::Hardware) << false;
        QTest::newRow("unknown") << QStringList{"app", "--renderer", "gpu"} << M() << true;
        QTest::newRow("upper case") << QStringList{"app", "--renderer", "Software"} << M() << true;
        QTest::newRow("empty after =") << QStringList{"app", "--renderer="} << M() << true;
        QTest::newRow("value missing") << QStringList{"app", "--renderer"} << M() << true;
        // A following option does not count as the value, so the value is missing.
        QTest::newRow("next option is no value") << QStringList{"app", "--renderer", "--api-base", "x"} << M() << true;
        QTest::newRow("a later bad one wins") << QStringList{"app", "--renderer", "software", "--renderer", "x"} << M() << true;
    }
    void argument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<RendererMode>, mode);
        QFETCH(bool, refused);
        const renderer::Argument a = renderer::fromArguments(arguments);
        QCOMPARE(a.mode, mode);
        // A non-empty refusal text is what marks the argument as refused.
        QCOMPARE(!a.refusal.isEmpty(), refused);
    }

    void storedKeys()
    {
        // Each mode must survive being turned into its stored key and back. An empty or unknown
        // key gives no mode.
        for (RendererMode mode : {RendererMode::Automatic, RendererMode::Software, RendererMode::Hardware})
            QCOMPARE(renderer::modeOf(renderer::keyOf(mode)), mode);
        QCOMPARE(renderer::keyOf(RendererMode::Software), QString("software"));
        QVERIFY(!renderer::modeOf(QString()));
        QVERIFY(!renderer::modeOf("gpu"));
    }

    // These are not plain substring rules. A Radeon name that mentions LLVM is hardware, and
    // "llvmpipe" inside a longer word does not count. An empty name is not software.
    void openGlRenderer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("softpipe") << "softpipe" << true;
        QTest::newRow("classic swrast") << "Software Rasterizer" << true;
        QTest::newRow("swrast") << "Mesa swrast" << true;
        QTest::newRow("d3d12 on WARP") << "D3D12 (Microsoft Basic Render Driver)" << true;
        QTest::newRow("intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        QTest::newRow("radeon names LLVM too") << "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)" << false;
        QTest::newRow("nvidia") << "NVIDIA GeForce GTX 1050/PCIe/SSE2" << false;
        QTest::newRow("virtual gpu") << "virgl (ANGLE (Intel, Mesa Intel(R) Xe Graphics (TGL GT2), OpenGL 4.6))" << false;
        QTest::newRow("llvmpipe inside a word") << "Allvmpiped 3000" << false;
        QTest::newRow("empty") << "" << false;
    }
    void openGlRenderer()
    {
        QFETCH(QString, name);
        QFETCH(bool, software);
        QCOMPARE(renderer::isSoftwareRasteriser(name), software);
    }

    // The software flag alone is enough. Otherwise only the exact vendor and device pair of the
    // first row counts; neither number alone does.
    void adapter_data()
    {
        QTest::addColumn<uint>("vendor");
        QTest::addColumn<uint>("device");
        QTest::addColumn<bool>("softwareFlag");
        QTest::addColumn<bool>("software");
        QTest::newRow("basic render driver") << 0x1414u << 0x8cu << false << true;
        QTest::newRow("flagged software") << 0x1234u << 0x1u << true << true;
        QTest::newRow("intel") << 0x8086u << 0x5917u << false << false;
        QTest::newRow("other microsoft device") << 0x1414u << 0x8du << false << false;
        QTest::newRow("other vendor, device 0x8c") << 0x10deu << 0x8cu << false << false;
    }
    void adapter()
    {
        QFETCH(uint, vendor);
        QFETCH(uint, device);
        QFETCH(bool, softwareFlag);
        QFETCH(bool, software);
        QCOMPARE(renderer::isSoftwareAdapter(vendor, device, softwareFlag), software);
    }

    void argumentThenSettingThenAutomatic()
    {
        // The fresh store holds "software" and no argument is given, so the setting decides.
        freshPreferences();
        Preferences::instance()->setString(renderer::preferenceKey, "software");
        RendererOutcome o = chooseRenderer({"app"});
        QCOMPARE(o.asked, RendererMode::Software);
        QVERIFY(!o.byArgument);
        QVERIFY(o.software);
        // The choice is applied process-wide to Qt Quick's scene graph backend. rendererInUse
        // reports it back afterwards.
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QString("software"));
        QCOMPARE(rendererInUse().asked, RendererMode::Software);

        // The argument wins over the stored setting. An explicit mode spends no time probing.
        o = chooseRenderer({"app", "--renderer", "hardware"});
        QCOMPARE(o.asked, RendererMode::Hardware);
        QVERIFY(o.byArgument);
        QVERIFY(!o.software);
        QCOMPARE(o.probeMs, 0.0);

        // An unknown stored key falls back to automatic instead of refusing.
        Preferences::instance()->setString(renderer::preferenceKey, "gpu"); // unknown: automatic
        o = chooseRenderer({"app"});
        QCOMPARE(o.asked, RendererMode::Automatic);
    }

    // On a system not probed before, the start draws with the software renderer at once while the probe
    // (this program, see main) finds the OpenGL renderer in the background for the next start; that finding
    // is reused, whatever it says, while the system looks the same.
    void automaticRemembersItsProbe()
    {
        // The store is fresh, so no probe is kept and the first automatic start has nothing to
        // reuse.
        freshPreferences();
        // With no delay, the background probe starts at once, so the wait below stays short.
        setBackgroundProbeDelay(std::chrono::milliseconds(0));
        const RendererOutcome first = chooseRenderer({"app", "--renderer", "auto"});
        QVERIFY(!first.remembered);
        QVERIFY(first.probingInBackground);
        QVERIFY(first.software);
        // The start did not wait for the probe, so nothing is kept yet.
        QVERIFY(keptProbe().isEmpty()); // nothing waited for
        QTRY_VERIFY_WITH_TIMEOUT(!backgroundProbeRunning(), 15000);
        QJsonObject kept = keptProbe();
        QVERIFY(!kept.value("environment").toString().isEmpty());
        const QString found = kept.value("renderer").toString();
        // "opengl" is true exactly when a renderer name was found.
        QCOMPARE(kept.value("opengl").toBool(), !found.isEmpty());

        const RendererOutcome again = chooseRenderer({"app"});
        QVERIFY(again.remembered);
        QVERIFY(!again.probingInBackground);
        QCOMPARE(again.found, found);
        // With a kept probe there is no new probe. Drawing is software when no name was found or
        // the name is a software rasteriser.
        QCOMPARE(again.software, found.isEmpty() || renderer::isSoftwareRasteriser(found));

        // A forged hardware name is taken as it stands: the kept finding is trusted while the
        // environment matches.
        kept["opengl"] = true;
        kept["renderer"] = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
        keepProbe(kept);
        const RendererOutcome gpu = chooseRenderer({"app"});
        QVERIFY(gpu.remembered);
        QVERIFY(!gpu.software);
        QCOMPARE(gpu.found, QString("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));

        // A different environment makes the kept probe stale. The start draws with software and
        // probes again in the background.
        kept["environment"] = "platform xcb\nanother computer";
        keepProbe(kept);
        const RendererOutcome probedAgain = chooseRenderer({"app"});
        QVERIFY(!probedAgain.remembered);
        QVERIFY(probedAgain.software);
        QTRY_VERIFY_WITH_TIMEOUT(!backgroundProbeRunning(), 15000);
        // After reprobing, the same renderer is found on this machine, and the real environment is
        // written over the forged one.
        QCOMPARE(keptProbe().value("renderer").toString(), found);
        QVERIFY(keptProbe().value("environment").toString() != "platform xcb\nanother computer");
    }

    // The app's families are drawn from its compiled-in files only: the system's copies (Debian ships
    // Material Icons as TTF, WOFF and WOFF2) are never offered, so never opened or decompressed.
    void appFontsNeverComeFromTheSystem()
    {
        // The fonts compiled into the app are registered first. Each theme family must then be
        // known to the font database while having no system files offered for it.
        loadAppFonts();
        const AppThemeData *theme = AppTheme::instance().light();
        for (const QString &family : {theme->fontFamily, theme->iconFontFamily}) {
            QVERIFY2(systemFontFiles(family).isEmpty(), qPrintable(systemFontFiles(family).join(", ")));
            QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
        }
    }

    void displaySettingsKeepTheGraphicsForTheNextStart()
    {
        freshPreferences();
        // With "hardware" kept, the dialog must open with the third choice checked.
        Preferences::instance()->setString(renderer::preferenceKey, "hardware");
        prepareApplication();
        QQmlApplicationEngine engine;
        // This registers the module that the inline QML imports as Tuvek.
        ensureQmlModule(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import Tuvek
Window {
    width: 480; height: 800; visible: true
    property alias dialog: settings
    DisplaySettingsDialog { id: settings; parent: Overlay.overlay; Component.onCompleted: open() }
}
)", QUrl("qrc:/Tuvek/test/Graphics.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        auto *dialog = root->property("dialog").value<QObject *>();
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Looks up items by objectName among those on the window's current screen.
        auto find = [window](const char *name) {
            return qobject_cast<QQuickItem *>(test::findOnCurrentScreen(window, QString::fromLatin1(name)));
        };
        auto *automatic = find("renderer0");
        auto *software = find("renderer1");
        auto *hardware = find("renderer2");
        auto *note = find("rendererNote");
        QVERIFY(automatic && software && hardware && note);
        QVERIFY(hardware->property("checked").toBool());
        // The note shows the renderer in use in this process, which earlier test functions left as
        // software. That differs from the kept "hardware".
        QCOMPARE(note->property("text").toString(),
                 QString("Applies the next time the app starts. In use now: compatible (software)."));

        // The mouse: kept for the next start at once; nothing else changes now.
        QTRY_VERIFY(software->isVisible() && software->height() > 0);
        // A click keeps the choice in the store at once and moves the check mark.
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(software));
        QCOMPARE(Preferences::instance()->getString(renderer::preferenceKey), QString("software"));
        QVERIFY(software->property("checked").toBool());
        QVERIFY(!hardware->property("checked").toBool());

        // The keyboard: Tab from one choice to the next, Space takes it.
        software->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(hardware->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(Preferences::instance()->getString(renderer::preferenceKey), QString("hardware"));
        QTest::keyClick(window, Qt::Key_Backtab);
        QTest::keyClick(window, Qt::Key_Backtab);
        QVERIFY(automatic->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(Preferences::instance()->getString(renderer::preferenceKey), QString("auto"));
        QVERIFY(automatic->property("checked").toBool());
        // A new backend reads the choice back from the store, which shows the dialog wrote it
        // there.
        DisplaySettingsBackend backend;
        QCOMPARE(backend.renderer(), int(RendererMode::Automatic));

        // A store that refuses: a notice says so, and the dialog goes on showing what is kept.
        AppNotices::instance().hide();
        // The new store's file lies beneath the current store's file path, so the test expects
        // saving there to fail.
        Preferences::setInstance(new Preferences(m_dir.filePath(QStringLiteral("prefs%1.json").arg(m_stores)) + "/refusing.json"));
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(hardware));
        QCOMPARE(AppNotices::instance().text(), DisplaySettingsBackend::rendererNotKeptText);
        // The refused choice does not stay checked. The dialog shows what is kept, which is still
        // automatic.
        QTRY_VERIFY(!hardware->property("checked").toBool());
        QVERIFY(automatic->property("checked").toBool());
    }
};

int main(int argc, char **argv)
{
    QStringList arguments;
    // The arguments are collected before any application object exists, because the probe run must
    // be recognised first.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The automatic choice starts this program as its probe.
    if (isGraphicsProbe(arguments))
        return runGraphicsProbe(argc, argv);
    // The GUI application is created only for the test run; the probe handles its own start-up. It
    // must exist before the test object uses windows or fonts.
    QGuiApplication application(argc, argv);
    TestGraphics test;
    return tuvek::test::execWithQmlErrorGate(&test, argc, argv);
}

#include "tst_graphics.moc"
