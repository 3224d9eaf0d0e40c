import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The on-screen calculator of the examination: a display and 22 keys, used by mouse or keyboard. While
// it has the focus, every printable key goes to the calculator and is accepted here, so nothing typed
// into it reaches the page's key handler (CalculatorBackend has the key map). Escape or the close button
// emits `closeRequested`; the page decides what closing means and where the focus goes back to.
FocusScope {
    id: panel

    readonly property alias display: backend.display
    property bool showCloseButton: true
    // Tells the examination's key handler that keys typed while the panel has the focus belong here.
    readonly property bool takesTypedKeys: true
    signal closeRequested()

    implicitWidth: 300
    implicitHeight: frame.implicitHeight
    // Tab stops at its keys and close button; the panel itself takes the focus when it is opened.
    activeFocusOnTab: false
    Accessible.role: Accessible.Grouping
    Accessible.name: "Calculator"

    CalculatorBackend {
        id: backend
        onCloseRequested: panel.closeRequested()
    }

    Keys.onPressed: function (event) {
        // Tab from the panel itself (as it is when opened) goes into it: the close button, else the first key.
        if (event.key === Qt.Key_Tab && event.modifiers === Qt.NoModifier && panel.Window.activeFocusItem === panel) {
            (closeButton.visible ? closeButton : firstKey).forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
            return
        }
        event.accepted = backend.handleKey(event.key, event.text, event.modifiers)
    }

    // One key: its calculator character, what it shows and what a screen reader says.
    component Key: AbstractButton {
        id: keyButton
        property string key
        property string label
        property bool strong: false
        objectName: "calcKey_" + key
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        implicitHeight: Math.max(44, AppTheme.light.controlTextSize + 26)
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        onClicked: {
            backend.press(keyButton.key)
            panel.forceActiveFocus() // typing goes on after a click
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: Label {
            text: keyButton.label
            font.family: AppTheme.light.fontFamily
            font.pixelSize: AppTheme.light.controlTextSize
            font.weight: Font.DemiBold
            color: keyButton.strong ? AppTheme.light.onPrimary : AppTheme.light.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 10
            color: keyButton.strong ? AppTheme.light.primary
                              : keyButton.down ? Qt.darker(AppTheme.light.pageBackground, 1.08) : AppTheme.light.pageBackground
            border.width: AppTheme.light.highContrast ? 1.5 : 1
            border.color: keyButton.strong ? AppTheme.light.primary : AppTheme.light.border
            FocusRing { shown: keyButton.visualFocus }
        }
    }

    Pane {
        id: frame
        anchors.fill: parent
        padding: 12
        background: Rectangle {
            radius: AppTheme.light.cardRadius
            color: AppTheme.light.surface
            border.width: panel.activeFocus ? AppTheme.light.focusRingWidth : (AppTheme.light.highContrast ? 1.5 : 1)
            border.color: panel.activeFocus ? AppTheme.light.focusRing : AppTheme.light.border
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                MaterialIcon { name: "calculate"; size: 20 }
                Label {
                    text: "Calculator"
                    color: AppTheme.light.text
                    font.pixelSize: AppTheme.light.bodySize
                    font.bold: true
                    Layout.fillWidth: true
                }
                AbstractButton {
                    id: closeButton
                    objectName: "calculatorClose"
                    visible: panel.showCloseButton
                    implicitWidth: 36
                    implicitHeight: 36
                    Accessible.name: "Close calculator"
                    onClicked: panel.closeRequested()
                    contentItem: MaterialIcon { name: "close"; size: 20; color: AppTheme.light.text }
                    background: Rectangle {
                        radius: 18
                        color: closeButton.down ? Qt.rgba(0, 0, 0, 0.08) : "transparent"
                        FocusRing { shown: closeButton.visualFocus }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: displayColumn.implicitHeight + 16
                radius: 10
                color: AppTheme.light.pageBackground
                border.width: AppTheme.light.highContrast ? 1.5 : 1
                border.color: AppTheme.light.border

                ColumnLayout {
                    id: displayColumn
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 0
                    Label {
                        objectName: "calculatorOperator"
                        Layout.fillWidth: true
                        text: backend.pendingOperator === "" ? " " : backend.pendingOperator
                        color: AppTheme.light.textSecondary
                        font.pixelSize: AppTheme.light.smallSize
                        horizontalAlignment: Text.AlignRight
                        Accessible.ignored: true
                    }
                    Label {
                        objectName: "calculatorDisplay"
                        Layout.fillWidth: true
                        text: backend.display
                        color: backend.hasError ? AppTheme.light.error : AppTheme.light.text
                        font.pixelSize: Math.round(28 * AppTheme.light.textScale)
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                        elide: Text.ElideNone
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Display " + backend.display
                    }
                }
            }

            GridLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                columns: 4
                rowSpacing: 6
                columnSpacing: 6

                Key { id: firstKey; key: "C"; label: "C"; text: "Clear" }
                Key { key: "E"; label: "CE"; text: "Clear entry" }
                Key { key: "<"; label: "\u232B"; text: "Delete last digit" }
                Key { key: "/"; label: "\u00F7"; text: "Divide" }

                Key { key: "r"; label: "\u221A"; text: "Square root" }
                Key { key: "%"; label: "%"; text: "Percent" }
                Key { key: "n"; label: "\u00B1"; text: "Change sign" }
                Key { key: "*"; label: "\u00D7"; text: "Multiply" }

                Key { key: "7"; label: "7"; text: "7" }
                Key { key: "8"; label: "8"; text: "8" }
                Key { key: "9"; label: "9"; text: "9" }
                Key { key: "-"; label: "\u2212"; text: "Minus" }

                Key { key: "4"; label: "4"; text: "4" }
                Key { key: "5"; label: "5"; text: "5" }
                Key { key: "6"; label: "6"; text: "6" }
                Key { key: "+"; label: "+"; text: "Plus" }

                Key { key: "1"; label: "1"; text: "1" }
                Key { key: "2"; label: "2"; text: "2" }
                Key { key: "3"; label: "3"; text: "3" }
                Key { key: "="; label: "="; text: "Equals"; strong: true; Layout.rowSpan: 2 }

                Key { key: "0"; label: "0"; text: "0"; Layout.columnSpan: 2; Layout.preferredWidth: 2 }
                Key { key: "."; label: "."; text: "Decimal point" }
            }
        }
    }
}
