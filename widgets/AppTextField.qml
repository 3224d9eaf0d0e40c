import QtQuick
import QtQuick.Controls
import Tuvek

// The text input: filled white, 1-pixel light-grey outline that becomes a 1.6-pixel primary outline
// while focused; hints in muted grey.
TextField {
    id: control

    implicitHeight: 52
    leftPadding: 16
    rightPadding: 16
    color: AppTheme.light.text
    placeholderTextColor: AppTheme.light.textMuted
    selectionColor: AppTheme.light.primary
    selectedTextColor: AppTheme.light.onPrimary
    font.family: AppTheme.light.fontFamily
    font.pixelSize: 15

    background: Rectangle {
        radius: AppTheme.light.inputRadius
        color: AppTheme.light.surface
        border.width: control.activeFocus ? AppTheme.light.inputFocusBorder : AppTheme.light.inputBorder
        border.color: control.activeFocus ? AppTheme.light.primary : AppTheme.light.border
    }
}
