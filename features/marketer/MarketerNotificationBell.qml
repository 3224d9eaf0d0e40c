import QtQuick
import QtQuick.Controls
import Tuvek

// The marketer's message bell: a badge with the unread count (the count below 10, "9+" from 10 on);
// tapping opens the marketer's messages, and closing them counts again.
ToolButton {
    id: bell

    objectName: "marketerBell"
    implicitWidth: 44
    implicitHeight: 44
    ToolTip.visible: hovered
    ToolTip.text: "Messages"
    Accessible.name: "Messages"

    MarketerBellBackend {
        id: bellBackend
    }

    contentItem: Item {
        MaterialIcon {
            anchors.centerIn: parent
            name: "notifications_none"
            size: 26
            color: AppTheme.light.text
        }
        Rectangle {
            objectName: "marketerBadge"
            visible: bellBackend.unreadCount > 0
            x: parent.width / 2 + 2
            y: 4
            height: 18
            width: Math.max(18, badgeLabel.implicitWidth + 8)
            radius: 9
            color: AppTheme.light.error
            Label {
                id: badgeLabel
                anchors.centerIn: parent
                text: bellBackend.badgeText
                color: "white"
                font.pixelSize: Math.round(11 * AppTheme.light.textScale)
                font.bold: true
            }
        }
    }
    background: Rectangle {
        FocusRing {}
        radius: 22
        color: bell.hovered ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
    }

    // The messages page open over the dashboard, made afresh on each tap. It belongs to the bell, so it
    // goes with the dashboard; the bell stops listening to its closing when it goes itself (when the
    // window closes, the page closes as it is torn down, after the bell).
    property var openPage: null
    // How the bell had the focus when it opened the page: the focus comes back to it the same way on
    // closing (with its focus ring after the keyboard, without after the mouse).
    // Not when the page closed because the app moved on (signed out, another screen): the next screen
    // keeps the focus it gave itself.
    property int openedWith: Qt.OtherFocusReason
    property string openedAt

    function messagesClosed() {
        bellBackend.refresh()
        openPage.destroy()
        openPage = null
        if (AppRouter.location === openedAt)
            bell.forceActiveFocus(openedWith)
    }

    onClicked: {
        openedWith = bell.visualFocus ? Qt.TabFocusReason : Qt.MouseFocusReason
        openedAt = AppRouter.location
        openPage = messagesPage.createObject(bell)
        openPage.closed.connect(bell.messagesClosed)
        openPage.open()
    }

    Component {
        id: messagesPage
        MarketerMessagesPage {}
    }

    Component.onCompleted: bellBackend.refresh()
    Component.onDestruction: if (openPage) openPage.closed.disconnect(bell.messagesClosed)
}
