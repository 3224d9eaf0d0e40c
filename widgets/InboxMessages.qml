import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The body of a messages screen, the candidate's and the marketer's alike, over an InboxListBackend:
// the first load's spinner, a failed first load with "Try again", and the list, newest first, with
// "No messages yet." when empty. Older pages are added below as the list nears its end (the view keeps
// its place); pull down to load again.
Item {
    id: body

    required property InboxListBackend backend
    readonly property real readableWidth: Math.min(width - 32, 640)
    readonly property bool showsError: !backend.loading && backend.errorText !== "" && backend.messages.count === 0

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: body.backend.loading
        running: visible
    }

    ColumnLayout {
        objectName: "errorView"
        anchors.centerIn: parent
        width: body.readableWidth
        visible: body.showsError
        spacing: 16
        FailureText {
            objectName: "errorText"
            sentence: body.backend.errorText
            detail: body.backend.errorDetail
            Layout.fillWidth: true
        }
        AppOutlinedButton {
            objectName: "tryAgainButton"
            text: "Try again"
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignHCenter
            onClicked: body.backend.load()
        }
    }

    ListView {
        id: list
        objectName: "messageList"
        anchors.fill: parent
        visible: !body.backend.loading && !body.showsError
        model: body.backend.messages
        spacing: 12
        topMargin: 12
        bottomMargin: 16
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        // Read with the keyboard alone: Tab reaches the list; the arrows, Page Up, Page Down, Home and End
        // scroll it (older pages load as with the wheel).
        activeFocusOnTab: true
        // 1 while Home holds the view at its beginning, -1 while End holds it at its end: until the list
        // is moved otherwise or rows are added (an older page stays below, where the candidate was).
        property int pinned: 0
        onContentHeightChanged: {
            if (pinned !== 0)
                Qt.callLater(function () {
                    if (list.pinned === 1)
                        list.positionViewAtBeginning()
                    else if (list.pinned === -1)
                        list.positionViewAtEnd()
                })
        }
        onMovementStarted: pinned = 0
        onCountChanged: pinned = 0
        Accessible.role: Accessible.List
        Accessible.name: "Messages"
        // The list's focus ring while the keyboard is in it: over the list itself, not its scrolling
        // content, and inside its edge, which clips.
        FocusRing {
            parent: list
            shown: list.activeFocus
            anchors.margins: 0
            radius: 0
            z: 1
        }
        Keys.onPressed: function (event) {
            const top = originY - topMargin
            const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
            const page = Math.max(40, height - 60)
            let y = contentY
            switch (event.key) {
            case Qt.Key_Down: y += 60; break
            case Qt.Key_Up: y -= 60; break
            case Qt.Key_PageDown: y += page; break
            case Qt.Key_PageUp: y -= page; break
            // Rows not yet built have estimated heights, and a row's height settles only after it is laid
            // out: Home and End let the view find its ends itself, and keep it there while heights settle.
            case Qt.Key_Home: pinned = 1; positionViewAtBeginning(); event.accepted = true; return
            case Qt.Key_End: pinned = -1; positionViewAtEnd(); event.accepted = true; return
            default: return
            }
            pinned = 0
            contentY = Math.max(top, Math.min(y, bottom))
            event.accepted = true
        }
        // Pulled down past the top by more than this, and let go: load again.
        readonly property real pullThreshold: 72
        property bool pulled: false

        onContentYChanged: {
            if (contentY - originY < -pullThreshold - topMargin && dragging)
                pulled = true
            body.backend.scrolled(contentY - originY + topMargin,
                                  Math.max(0, contentHeight + topMargin + bottomMargin - height))
        }
        onDraggingChanged: {
            if (!dragging && pulled) {
                pulled = false
                body.backend.load()
            }
        }

        header: Item {
            width: list.width
            height: list.pulled || body.backend.refreshing ? 40 : 0
            BusyIndicator {
                anchors.centerIn: parent
                visible: parent.height > 0
                running: visible
                width: 28
                height: 28
            }
        }

        delegate: Item {
            id: row
            required property var messageId
            required property string title
            required property string message
            required property string sentAtText
            required property bool isNew
            width: list.width
            implicitHeight: card.implicitHeight
            InboxCard {
                id: card
                objectName: "messageCard_" + row.messageId
                x: (list.width - width) / 2
                width: body.readableWidth
                title: row.title
                message: row.message
                sentAtText: row.sentAtText
                isNew: row.isNew
            }
        }

        footer: Item {
            width: list.width
            height: body.backend.loadingMore ? 56 : 0
            BusyIndicator {
                objectName: "loadingMoreIndicator"
                anchors.centerIn: parent
                visible: body.backend.loadingMore
                running: visible
                width: 28
                height: 28
            }
        }

        // An empty list still pulls to refresh.
        Label {
            objectName: "emptyText"
            visible: body.backend.messages.count === 0
            y: 48
            width: list.width
            text: "No messages yet."
            color: AppTheme.light.textSecondary
            horizontalAlignment: Text.AlignHCenter
        }
    }

}
