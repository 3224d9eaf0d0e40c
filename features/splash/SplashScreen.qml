import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The first screen of every start: the brand on its gradient, with a 1100 ms entrance. The logo
// card grows from 0.75 over the whole run and fades in over the first 60 %; the name and tagline
// fade in with it and slide up from 30 % of their height between 35 % and 100 % of the run; the
// spinner fades in with the logo. When the saved sign-in cannot be read, a card in the spinner's
// place says so and offers trying again or going on without it.
Page {
    id: splash
    // Its name for screen readers (the page shows no header title).
    title: "TUVEK JAMB AI"
    // The screen after it replaces it without the stack's sliding transition (usable at once).
    readonly property bool leavesAtOnce: true

    readonly property int entranceDuration: timeline.duration
    readonly property real cardScale: timeline.cardScale
    readonly property real fade: timeline.fade
    readonly property real slide: timeline.slide
    readonly property alias entranceRunning: entrance.running

    SplashEntrance {
        id: timeline
        objectName: "entranceTimeline"
    }

    background: SplashBackdrop {}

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
                font.pixelSize: Math.round(28 * AppTheme.light.textScale)
                font.weight: Font.ExtraBold
                font.letterSpacing: 1
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Practice Smart. Score Higher."
                color: Qt.rgba(1, 1, 1, 0.85)
                font.pixelSize: Math.round(15 * AppTheme.light.textScale)
            }
        }

        BusyIndicator {
            objectName: "spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            visible: boot.storeFailure === ""
            running: visible
            opacity: splash.fade
            palette.dark: "white"
        }

        AppCard {
            objectName: "storeFailureCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(420, splash.width - 48)
            visible: boot.storeFailure !== ""
            padding: 20

            ColumnLayout {
                width: parent.width
                spacing: 12

                MaterialIcon {
                    name: "lock_outline"
                    size: 28
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    objectName: "storeFailureText"
                    text: boot.storeFailure
                    color: AppTheme.light.text
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                AppFilledButton {
                    objectName: "retryButton"
                    text: "Try again"
                    Layout.topMargin: 4
                    onClicked: boot.retry()
                }
                AppTextButton {
                    objectName: "continueButton"
                    text: "Continue without signing in"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: boot.continueWithoutSignIn()
                }
            }
        }
    }

    NumberAnimation {
        id: entrance
        objectName: "entrance"
        target: timeline
        property: "progress"
        from: 0
        to: 1
        duration: timeline.duration
        running: true
    }

    // The boot sequence: sign-in decision or the forced-update dialog, built only when it is needed.
    SplashBackend {
        id: boot
        objectName: "bootBackend"
    }

    Loader {
        active: boot.updateRequired
        sourceComponent: ForceUpdateDialog {
            info: boot.updateInfo
            Component.onCompleted: open()
        }
    }

    Component.onCompleted: Qt.callLater(boot.start)
}
