import QtQuick
import QtQuick.Controls
import Tuvek

// After "Leave": the last answers are on their way; the page takes nothing more and says so. It covers
// whatever it fills while `leaving` is true and swallows every click, hover and wheel turn under it.
Rectangle {
    id: overlay
    objectName: "leavingOverlay"
    property bool leaving: false

    visible: leaving
    color: Qt.rgba(1, 1, 1, 0.88)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: leavingText.text
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 12
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: overlay.leaving
        }
        Label {
            id: leavingText
            objectName: "leavingText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Leaving\u2026 sending your last answers."
            font.pixelSize: Math.round(15 * AppTheme.light.textScale)
            color: PracticeLook.text
        }
    }
}
