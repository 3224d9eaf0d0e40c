import QtQuick
import QtQuick.Controls
import Tuvek

// The first screen of every start: the brand on its gradient, with a 1100 ms entrance. The logo
// card grows from 0.75 over the whole run and fades in over the first 60 %; the name and tagline
// fade in with it and slide up from 30 % of their height between 35 % and 100 % of the run; the
// spinner fades in with the logo.
Page {
    id: splash

    readonly property int entranceDuration: 1100
    property real cardScale: 0.75
    property real fade: 0
    property real slide: 0.3
    readonly property alias entranceRunning: entrance.running

    // The brand gradient from the top-left to the bottom-right corner: a vertical gradient turned onto
    // that diagonal, just wide enough to cover the page.
    background: Item {
        id: backdrop
        readonly property real diagonal: Math.sqrt(width * width + height * height)
        clip: true

        Rectangle {
            width: backdrop.diagonal > 0 ? 2 * backdrop.width * backdrop.height / backdrop.diagonal + 2 : 0
            height: backdrop.diagonal
            x: (backdrop.width - width) / 2
            y: (backdrop.height - height) / 2
            rotation: -Math.atan2(backdrop.width, backdrop.height) * 180 / Math.PI
            gradient: Gradient {
                GradientStop { position: 0; color: AppTheme.light.primary }
                GradientStop { position: 1; color: AppTheme.light.primaryLight }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 28

        Rectangle {
            id: card
            objectName: "logoCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 168
            height: 168
            radius: 32
            color: "white"
            scale: splash.cardScale
            opacity: splash.fade

            BrandLogo {
                anchors.centerIn: parent
                size: LogoSize.Xl
            }
        }

        Column {
            id: words
            objectName: "brandWords"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            opacity: splash.fade
            transform: Translate { y: splash.slide * words.height }

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "TUVEK JAMB AI"
                color: "white"
                font.pixelSize: 28
                font.weight: Font.ExtraBold
                font.letterSpacing: 1
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Practice Smart. Score Higher."
                color: Qt.rgba(1, 1, 1, 0.85)
                font.pixelSize: 15
            }
        }

        BusyIndicator {
            objectName: "spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            running: true
            opacity: splash.fade
            palette.dark: "white"
        }
    }

    ParallelAnimation {
        id: entrance
        running: true

        NumberAnimation {
            target: splash; property: "cardScale"
            from: 0.75; to: 1
            duration: splash.entranceDuration
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: splash; property: "fade"
            from: 0; to: 1
            duration: splash.entranceDuration * 0.6
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1]
        }
        SequentialAnimation {
            PauseAnimation { duration: splash.entranceDuration * 0.35 }
            NumberAnimation {
                target: splash; property: "slide"
                from: 0.3; to: 0
                duration: splash.entranceDuration * 0.65
                easing.type: Easing.OutCubic
            }
        }
    }

    // The boot sequence: sign-in decision or the forced-update dialog.
    SplashBackend {
        id: boot
        onUpdateRequiredChanged: updateDialog.open()
    }

    ForceUpdateDialog {
        id: updateDialog
        info: boot.updateInfo
    }

    Component.onCompleted: Qt.callLater(boot.start)
}
