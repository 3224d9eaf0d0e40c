import QtQuick
import QtQuick.Controls
import Tuvek

// A selectable subject chip; a selected chip is tinted and carries a check mark. A check box for screen
// readers; pressing it only reports the press, the form decides.
CheckBox {
    id: chip

    property bool selected: false

    implicitHeight: 36
    implicitWidth: row.implicitWidth + 24
    padding: 0
    spacing: 0
    indicator: null
    checkable: false
    checked: selected
    Accessible.name: text

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            MaterialIcon {
                visible: chip.selected
                name: "check"
                size: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: chip.text
                color: chip.selected ? AppTheme.light.primary : AppTheme.light.text
                font.family: AppTheme.light.fontFamily
                font.pixelSize: Math.round(13 * AppTheme.light.textScale)
                font.weight: chip.selected ? Font.DemiBold : Font.Normal
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        FocusRing {}
        radius: 10
        color: chip.selected
               ? Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.10)
               : chip.hovered ? Qt.rgba(0, 0, 0, 0.03) : AppTheme.light.surface
        border.width: 1
        border.color: chip.selected ? AppTheme.light.primary : AppTheme.light.border
    }
}
