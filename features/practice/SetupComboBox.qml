import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The setup page's drop-down: a white field with the input outline; `placeholder` while nothing is chosen.
ComboBox {
    id: box

    property string placeholder
    // What the field chooses, for screen readers ("Subject", "Year", ...).
    property string label

    Accessible.name: label + ": " + (currentIndex < 0 ? placeholder : displayText)

    Layout.fillWidth: true
    implicitHeight: 52
    font.family: AppTheme.light.fontFamily
    font.pixelSize: 15

    contentItem: Label {
        leftPadding: 16
        rightPadding: box.indicator.width + 8
        text: box.currentIndex < 0 ? box.placeholder : box.displayText
        color: box.currentIndex < 0 ? AppTheme.light.textMuted : AppTheme.light.text
        font: box.font
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: MaterialIcon {
        x: box.width - width - 12
        y: (box.height - height) / 2
        name: "expand_more"
        color: AppTheme.light.textSecondary
    }

    background: Rectangle {
        radius: AppTheme.light.inputRadius
        color: AppTheme.light.surface
        border.width: box.activeFocus ? AppTheme.light.inputFocusBorder : AppTheme.light.inputBorder
        border.color: box.activeFocus ? AppTheme.light.primary : AppTheme.light.border
        FocusRing {}
    }
}
