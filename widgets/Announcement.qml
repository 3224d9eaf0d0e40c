import QtQuick
import Tuvek

// Says a text to screen readers without moving the focus: `say(text)`. With the platform's
// announcements (Qt 6.8 and later) it sends one; otherwise this item, a notification in the
// accessibility tree that nobody sees, appears with the text (screen readers read a notification as it
// appears) and leaves again after a few seconds.
Item {
    id: announcement

    property string message

    function say(text) {
        if (text === "" || ScreenReader.announce(announcement, text))
            return
        message = text
        visible = false
        visible = true
        hideLater.restart()
    }

    width: 1
    height: 1
    visible: false
    Accessible.role: Accessible.Notification
    Accessible.name: message

    Timer {
        id: hideLater
        interval: 4000
        onTriggered: announcement.visible = false
    }
}
