import QtQuick
import QtQuick.Controls
import Tuvek

// The text input: filled white, 1-pixel light-grey outline that becomes a 1.6-pixel primary outline
// while focused; hints in muted grey.
TextField {
    id: control

    implicitHeight: Math.max(52, AppTheme.light.controlTextSize + 34)
    leftPadding: 16
    rightPadding: 16
    color: AppTheme.light.text
    placeholderTextColor: AppTheme.light.textMuted
    selectionColor: AppTheme.light.primary
    selectedTextColor: AppTheme.light.onPrimary
    font.family: AppTheme.light.fontFamily
    font.pixelSize: AppTheme.light.controlTextSize
    // Screen readers name the field by its hint unless the screen names it here. Qt Quick clears
    // `Accessible.name` of a field that hides its text, so the app's accessible text fields read this
    // (widgets/PasswordAccessibility.h).
    property string accessibleName: placeholderText
    Accessible.name: accessibleName

    background: Rectangle {
        radius: AppTheme.light.inputRadius
        color: AppTheme.light.surface
        border.width: control.activeFocus ? AppTheme.light.inputFocusBorder : AppTheme.light.inputBorder
        border.color: control.activeFocus ? AppTheme.light.primary : AppTheme.light.border
    }
}
