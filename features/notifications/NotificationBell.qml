import QtQuick
import QtQuick.Controls
import Tuvek

// The message bell of a header: a bell outline with the unread badge ("9+" from 10 on); opens the
// messages screen.
AbstractButton {
    id: bell

    objectName: "notificationBell"
    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    Accessible.name: "Messages"
    ToolTip.visible: hovered
    ToolTip.text: "Messages"
    ToolTip.delay: 600

    NotificationBellBackend {
        id: backend
    }

    onClicked: backend.open()

    background: Rectangle {
        FocusRing {}
        radius: 20
        color: bell.pressed ? Qt.rgba(0, 0, 0, 0.08) : bell.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
    }
    contentItem: Item {
        MaterialIcon {
            anchors.centerIn: parent
            name: "notifications_none"
            size: 24
            color: AppTheme.light.text
        }
        Rectangle {
            objectName: "bellBadge"
            visible: backend.unreadCount > 0
            x: parent.width / 2 + 1
            y: 3
            height: 17
            width: Math.max(17, badgeLabel.implicitWidth + 8)
            radius: 8.5
            color: AppTheme.light.error
            border.width: 1.5
            border.color: AppTheme.light.surface
            Label {
                id: badgeLabel
                objectName: "bellBadgeText"
                anchors.centerIn: parent
                text: backend.badgeText
                color: AppTheme.light.onPrimary
                font.pixelSize: Math.round(10 * AppTheme.light.textScale)
                font.bold: true
            }
        }
    }
}
