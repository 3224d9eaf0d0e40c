import QtQuick
import QtQuick.Controls
import Tuvek

// A compact icon button of the action bar with a tooltip (also its accessible name). Tab reaches it; a
// click leaves the keyboard focus where it was.
ToolButton {
    id: button

    property string iconName
    property string tip

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.TabFocus
    hoverEnabled: true  // a desktop program: the tooltip shows under the pointer on every platform
    ToolTip.visible: hovered && tip !== ""
    ToolTip.delay: 500
    ToolTip.text: tip
    Accessible.name: tip

    contentItem: MaterialIcon {
        name: button.iconName
        size: 24
        color: PracticeLook.text
        opacity: button.enabled ? 1 : 0.35
    }
    background: Rectangle {
        radius: 10
        color: button.down || button.checked ? "#E5E7EB" : button.hovered ? "#F3F4F6" : "transparent"
        FocusRing {}
    }
}
