import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The marketer's messages, newest first, with older pages loaded near the end of the list. Messages
// newer than the marker read at load time carry the new-message dot.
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

    MarketerMessagesBackend {
        id: backend
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: backend.loading
        running: visible
    }

    ColumnLayout {
        objectName: "messagesError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !backend.loading && backend.errorText !== "" && backend.items.length === 0
        spacing: 16
        Label {
            objectName: "messagesErrorText"
            text: backend.errorText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: AppTheme.light.text
            Layout.fillWidth: true
        }
        AppOutlinedButton {
            objectName: "tryAgainButton"
            text: "Try again"
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignHCenter
            onClicked: backend.load()
        }
    }

    ListView {
        id: list
        objectName: "messagesList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        visible: !backend.loading && (backend.errorText === "" || backend.items.length > 0)
        clip: true
        spacing: 12
        topMargin: 8
        bottomMargin: 16
        boundsBehavior: Flickable.DragOverBounds
        flickableDirection: Flickable.VerticalFlick
        model: backend.items
        onDragEnded: if (contentY < originY - topMargin - 64) backend.load()
        onContentYChanged: {
            if (backend.hasMore && !backend.loadingMore
                    && contentY + height > contentHeight + originY - 300)
                backend.loadMore()
        }
        header: Item {
            width: list.width
            height: backend.items.length === 0 ? emptyLabel.implicitHeight + 64 : 0
            Label {
                id: emptyLabel
                objectName: "noMessagesText"
                visible: backend.items.length === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: 48
                text: "No messages yet."
                color: AppTheme.light.textSecondary
            }
        }
        delegate: InboxCard {
            required property var modelData
            width: list.width
            title: modelData.title
            message: modelData.message
            sentAtText: modelData.sentAtText
            isNew: modelData.isNew
        }
        footer: Item {
            width: list.width
            height: backend.loadingMore ? 48 : 0
            BusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                visible: backend.loadingMore
                running: visible
            }
        }
    }

    Component.onCompleted: backend.load()
}
