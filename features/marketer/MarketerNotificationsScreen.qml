import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The marketer's messages: the candidate's messages screen over the marketer's inbox (the same list
// backend and body), with a back button that closes the page holding it.
Page {
    id: screen

    signal backRequested()

    objectName: "marketerNotificationsScreen"
    background: Rectangle { color: AppTheme.light.pageBackground }
    header: Item {
        implicitHeight: AppTheme.light.headerHeight
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 4
            // Closes the page that holds this screen (the router's back button would close the dashboard).
            AbstractButton {
                id: back
                objectName: "messagesBackButton"
                implicitWidth: 40
                implicitHeight: 40
                Accessible.name: "Back"
                onClicked: screen.backRequested()
                contentItem: MaterialIcon {
                    name: "arrow_back"
                    size: 22
                    color: AppTheme.light.text
                }
                background: Rectangle {
                    FocusRing {}
                    radius: 20
                    color: back.pressed ? Qt.rgba(0, 0, 0, 0.08)
                                        : back.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                }
            }
            Label {
                text: "Messages"
                color: AppTheme.light.text
                font.pixelSize: AppTheme.light.titleSize + 2
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    InboxListBackend {
        id: inboxBackend
        objectName: "inboxBackend"
        inbox: InboxListBackend.Marketer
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
