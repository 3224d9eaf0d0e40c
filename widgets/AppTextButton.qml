import QtQuick
import QtQuick.Controls
import Tuvek

// The text button: primary semi-bold label, no frame.
Button {
    id: control

    flat: true
    implicitHeight: Math.max(40, AppTheme.light.bodySize + 26)
    font.family: AppTheme.light.fontFamily
    font.weight: Font.DemiBold
    font.pixelSize: AppTheme.light.bodySize

    contentItem: Label {
        text: control.text
        font: control.font
        color: AppTheme.light.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: control.enabled ? 1 : 0.5
    }

    background: Rectangle {
        radius: 8
        color: control.down ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
        FocusRing {}
    }
}
