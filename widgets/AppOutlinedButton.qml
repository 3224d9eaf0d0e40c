import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The outlined button: the filled button's size and shape, primary label, light-grey outline.
Button {
    id: control

    implicitHeight: AppTheme.light.buttonHeight
    implicitWidth: Math.max(180, implicitContentWidth + leftPadding + rightPadding)
    Layout.fillWidth: true
    leftPadding: 20
    rightPadding: 20
    font.family: AppTheme.light.fontFamily
    font.pixelSize: AppTheme.light.controlTextSize
    font.weight: Font.DemiBold

    contentItem: Label {
        text: control.text
        font: control.font
        color: AppTheme.light.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: AppTheme.light.buttonRadius
        color: control.down ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
        border.width: AppTheme.light.outlinedButtonBorder
        border.color: AppTheme.light.border
        opacity: control.enabled ? 1 : 0.5
        FocusRing {}
    }
}
