import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// What a screen shows when it has nothing to offer: a tinted circle with an icon, a bold title, an
// explanation and, when both a label and an action are given, a button.
Item {
    id: emptyState

    property string icon: "inbox"
    property string title
    property string message
    property string actionLabel
    property var action: null
    readonly property bool hasButton: actionLabel !== "" && typeof action === "function"

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 64

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 420)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 96
            height: 96
            radius: 48
            color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)
            MaterialIcon {
                anchors.centerIn: parent
                name: emptyState.icon
                size: 44
            }
        }

        Label {
            Layout.fillWidth: true
            Layout.topMargin: 20
            text: emptyState.title
            color: AppTheme.light.text
            font.pixelSize: AppTheme.light.titleSize
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Label {
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: text !== ""
            text: emptyState.message
            color: AppTheme.light.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.4
        }

        AppFilledButton {
            objectName: "emptyStateAction"
            visible: emptyState.hasButton
            text: emptyState.actionLabel
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            Layout.minimumWidth: 180
            Layout.preferredHeight: 50
            onClicked: emptyState.action()
        }
    }
}
