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

    // The list's entries: the highlighted one (arrows or pointer) in the theme's list highlight, the
    // chosen one in bold.
    delegate: ItemDelegate {
        id: entry
        objectName: "entry_" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        text: box.textRole ? (Array.isArray(box.model) ? modelData[box.textRole] : model[box.textRole]) : modelData
        highlighted: box.highlightedIndex === index
        hoverEnabled: box.hoverEnabled
        font.family: AppTheme.light.fontFamily
        font.pixelSize: box.font.pixelSize
        font.weight: box.currentIndex === index ? Font.DemiBold : Font.Normal
        contentItem: Label {
            objectName: "entryText"
            leftPadding: 4
            text: entry.text
            font: entry.font
            color: entry.highlighted ? AppTheme.light.listHighlightText : AppTheme.light.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            objectName: "entryBackground"
            color: entry.highlighted ? AppTheme.light.listHighlight
                                     : entry.down ? AppTheme.light.border : AppTheme.light.surface
        }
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
