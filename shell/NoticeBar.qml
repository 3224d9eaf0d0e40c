import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The root's transient notice: a dark rounded bar near the bottom edge while AppNotices is showing; its
// detail (small, selectable) beneath the text and its action's button at the side, when it has them.
Rectangle {
    id: bar

    readonly property string text: AppNotices.text
    readonly property string detail: AppNotices.detail
    readonly property string actionLabel: AppNotices.actionLabel
    readonly property bool showing: AppNotices.showing
    readonly property real maxWidth: parent.width - 32

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(maxWidth, Math.max(row.implicitWidth + 40, 240))
    height: row.implicitHeight + 28
    radius: 12
    color: AppTheme.light.text
    opacity: showing ? 1 : 0
    visible: opacity > 0
    z: 1000
    // Screen readers announce each notice as it appears.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: detail !== "" ? text + " " + detail : text

    Behavior on opacity {
        NumberAnimation { duration: 150 }
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        width: bar.width - 40
        spacing: 12

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                id: label
                objectName: "noticeText"
                text: bar.text
                textFormat: Text.PlainText
                color: AppTheme.light.onPrimary
                wrapMode: Text.Wrap
                horizontalAlignment: bar.detail === "" && bar.actionLabel === "" ? Text.AlignHCenter : Text.AlignLeft
                Layout.fillWidth: true
                Layout.maximumWidth: bar.maxWidth - 40 - (action.visible ? action.implicitWidth + 12 : 0)
            }
            TextEdit {
                objectName: "noticeDetail"
                visible: bar.detail !== ""
                text: bar.detail
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                activeFocusOnTab: false
                wrapMode: TextEdit.WrapAnywhere
                color: Qt.rgba(1, 1, 1, 0.75)
                selectionColor: AppTheme.light.primary
                selectedTextColor: "white"
                font.family: AppTheme.light.fontFamily
                font.pixelSize: Math.max(10, AppTheme.light.smallSize - 1)
                Layout.fillWidth: true
                Layout.maximumWidth: label.Layout.maximumWidth
            }
        }

        AbstractButton {
            id: action
            objectName: "noticeAction"
            visible: bar.actionLabel !== ""
            text: bar.actionLabel
            focusPolicy: Qt.StrongFocus
            Accessible.name: text
            implicitWidth: actionText.implicitWidth + 20
            implicitHeight: Math.max(36, actionText.implicitHeight + 12)
            Layout.alignment: Qt.AlignVCenter
            onClicked: AppNotices.runAction()
            contentItem: Label {
                id: actionText
                text: action.text
                textFormat: Text.PlainText
                color: "#93C5FD"
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                FocusRing {}
                radius: 8
                color: action.pressed ? Qt.rgba(1, 1, 1, 0.16) : action.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            }
        }
    }
}
