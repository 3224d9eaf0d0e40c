import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/notifications": the candidate's messages, newest first, with new ones marked. Older pages load as the
// list nears its end; pull down (or the refresh button, or F5) to load again.
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "Messages"
        showBack: true
        actions: [
            AbstractButton {
                objectName: "refreshButton"
                implicitWidth: 40
                implicitHeight: 40
                enabled: !inboxBackend.loading && !inboxBackend.refreshing
                hoverEnabled: true
                Accessible.name: "Refresh"
                ToolTip.visible: hovered
                ToolTip.text: "Refresh (F5)"
                ToolTip.delay: 600
                onClicked: inboxBackend.load()
                contentItem: MaterialIcon {
                    name: "refresh"
                    color: AppTheme.light.text
                    opacity: parent.enabled ? 1 : 0.4
                }
                background: Rectangle {
                    FocusRing {}
                    radius: 20
                    color: parent.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                }
            }
        ]
    }

    InboxListBackend {
        id: inboxBackend
        objectName: "inboxBackend"
        inbox: InboxListBackend.Candidate
    }

    Shortcut {
        sequence: "F5"
        onActivated: inboxBackend.load()
    }

    InboxMessages {
        anchors.fill: parent
        backend: inboxBackend
    }

    Component.onCompleted: inboxBackend.load()
}
