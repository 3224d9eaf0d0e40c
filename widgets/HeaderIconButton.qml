import QtQuick
import QtQuick.Controls
import Tuvek

// A round icon button for a header's actions, named for screen readers by `label` (also its tooltip).
AbstractButton {
    id: button

    property string iconName
    property string label

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    Accessible.name: label
    ToolTip.visible: hovered && label !== ""
    ToolTip.text: label
    ToolTip.delay: 600

    contentItem: MaterialIcon {
        name: button.iconName
        color: AppTheme.light.text
    }
    background: Rectangle {
        radius: 20
        color: button.pressed ? Qt.rgba(0, 0, 0, 0.08) : button.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
        FocusRing {}
    }
}
