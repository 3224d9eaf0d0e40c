import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// A modal dialog in the app's look: a white card with rounded corners, a bold title, the content and a
// row of actions at the bottom right (put the buttons in `actions`).
Dialog {
    id: dialog

    property alias actions: actionRow.data

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 480) - 48)
    leftPadding: 24
    rightPadding: 24
    topPadding: 4
    bottomPadding: 8
    font.family: AppTheme.light.fontFamily
    font.pixelSize: AppTheme.light.bodySize

    background: Rectangle {
        radius: 20
        color: AppTheme.light.surface
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }

    header: Label {
        text: dialog.title
        visible: text !== ""
        leftPadding: 24
        rightPadding: 24
        topPadding: 22
        bottomPadding: 10
        wrapMode: Text.WordWrap
        color: AppTheme.light.text
        font.family: AppTheme.light.fontFamily
        font.pixelSize: 20
        font.bold: true
    }

    footer: Item {
        implicitHeight: actionRow.implicitHeight + 28
        implicitWidth: actionRow.implicitWidth + 32

        RowLayout {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
        }
    }
}
