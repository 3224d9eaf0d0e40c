import QtQuick
import QtQuick.Controls
import Tuvek

// The page that holds the marketer's messages over the dashboard (it has no route of its own): it fills
// the window and closes with its back button or Escape. Leaving the dashboard by navigation closes it.
Popup {
    id: page

    objectName: "marketerMessagesPage"
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: AppTheme.light.pageBackground }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }

    MarketerNotificationsScreen {
        anchors.fill: parent
        onBackRequested: page.close()
    }
}
