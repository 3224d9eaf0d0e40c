import QtQuick
import Tuvek

// The root window. It installs the theme (palette here, the Poppins application font at start-up)
// and holds the screens. Its first frame shows only the splash page's brand backdrop, which needs
// nothing beyond Qt Quick, so the window appears at once; the screens, built on Qt Quick Controls, are
// loaded right after that frame when the start-up code sets `screensActive`. The start-up code also
// shows the window once its options are applied.
Window {
    id: root

    // The StackView mirroring the router's stack, once the screens are loaded.
    readonly property Item stackView: screens.item ? screens.item.stackView : null
    readonly property bool screensReady: screens.status === Loader.Ready
    property bool screensActive: false

    title: "TUVEK JAMB AI"
    width: 480
    height: 800
    minimumWidth: 400
    minimumHeight: 600
    visible: false
    color: AppTheme.light.pageBackground

    palette.window: AppTheme.light.pageBackground
    palette.windowText: AppTheme.light.text
    palette.base: AppTheme.light.surface
    palette.text: AppTheme.light.text
    palette.button: AppTheme.light.primary
    palette.buttonText: AppTheme.light.onPrimary
    palette.highlight: AppTheme.light.primary
    palette.highlightedText: AppTheme.light.onPrimary
    palette.placeholderText: AppTheme.light.textMuted
    palette.mid: AppTheme.light.border
    palette.link: AppTheme.light.primary

    // The first frame: the backdrop the splash page opens with (its logo, words and spinner start
    // fully transparent).
    SplashBackdrop {
        anchors.fill: parent
        visible: !root.screensReady
    }

    Loader {
        id: screens
        anchors.fill: parent
        focus: true
        active: root.screensActive
        // By address, so that nothing of the screens is loaded before they are wanted.
        source: "AppScreens.qml"
    }
}
