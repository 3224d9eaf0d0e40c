import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/notifications": the candidate's messages, newest first, with new ones marked. Older pages load as the
// list nears its end; pull down (or the refresh button, or F5) to load again.
Page {
    id: screen

    readonly property real readableWidth: Math.min(width - 32, 640)

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "Messages"
        showBack: true
        actions: [
            AbstractButton {
                objectName: "refreshButton"
                implicitWidth: 40
                implicitHeight: 40
                enabled: !backend.loading && !backend.refreshing
                hoverEnabled: true
                Accessible.name: "Refresh"
                ToolTip.visible: hovered
                ToolTip.text: "Refresh (F5)"
                ToolTip.delay: 600
                onClicked: backend.load()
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

    NotificationsBackend {
        id: backend
    }

    Shortcut {
        sequences: [StandardKey.Refresh, "F5"]
        onActivated: backend.load()
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: backend.loading
        running: visible
    }

    ColumnLayout {
        objectName: "errorView"
        anchors.centerIn: parent
        width: screen.readableWidth
        visible: !backend.loading && backend.error !== "" && backend.items.length === 0
        spacing: 16
        Label {
            objectName: "errorText"
            text: backend.error
            color: AppTheme.light.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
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
        objectName: "messageList"
        anchors.fill: parent
        visible: !backend.loading && !(backend.error !== "" && backend.items.length === 0)
        model: backend.items
        spacing: 12
        topMargin: 12
        bottomMargin: 16
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        // Pulled down past the top by more than this, and let go: load again.
        readonly property real pullThreshold: 72
        property bool pulled: false

        onContentYChanged: {
            if (contentY - originY < -pullThreshold - topMargin && dragging)
                pulled = true
            backend.scrolled(contentY - originY + topMargin, Math.max(0, contentHeight + topMargin + bottomMargin - height))
        }
        onDraggingChanged: {
            if (!dragging && pulled) {
                pulled = false
                backend.load()
            }
        }

        header: Item {
            width: list.width
            height: list.pulled || backend.refreshing ? 40 : 0
            BusyIndicator {
                anchors.centerIn: parent
                visible: parent.height > 0
                running: visible
                width: 28
                height: 28
            }
        }

        delegate: Item {
            width: list.width
            implicitHeight: card.implicitHeight
            InboxCard {
                id: card
                objectName: "messageCard_" + modelData.id
                x: (list.width - width) / 2
                width: screen.readableWidth
                title: modelData.title
                message: modelData.message
                sentAtText: modelData.sentAtText
                isNew: modelData.isNew
            }
        }

        footer: Item {
            width: list.width
            height: backend.loadingMore ? 56 : 0
            BusyIndicator {
                objectName: "loadingMoreIndicator"
                anchors.centerIn: parent
                visible: backend.loadingMore
                running: visible
                width: 28
                height: 28
            }
        }

        // An empty list still pulls to refresh.
        Label {
            objectName: "emptyText"
            visible: backend.items.length === 0
            y: 48
            width: list.width
            text: "No messages yet."
            color: AppTheme.light.textSecondary
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Component.onCompleted: backend.load()
}
