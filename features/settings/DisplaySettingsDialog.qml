import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "Display settings": the text size (small, normal, large, extra large), high contrast and the pace cue of
// timed examinations, each applied at once to every screen and kept for the next start; and the graphics
// (automatic, compatible (software), hardware), kept and applied at the next start. Opened from the home
// screen's header and the about screen.
AppDialog {
    id: dialog

    objectName: "displaySettingsDialog"
    title: "Display settings"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Large text must never be cut off: the content scrolls when the window is short.
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    DisplaySettingsBackend {
        id: backend
    }

    component Heading: Label {
        color: AppTheme.light.text
        font.pixelSize: AppTheme.light.bodySize
        font.bold: true
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    component Note: Label {
        color: AppTheme.light.textSecondary
        font.pixelSize: AppTheme.light.smallSize
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    component Choice: RadioButton {
        id: choice
        Layout.fillWidth: true
        font.pixelSize: AppTheme.light.bodySize
        spacing: 12
        indicator: Rectangle {
            x: choice.leftPadding
            y: (choice.height - height) / 2
            implicitWidth: 22
            implicitHeight: 22
            radius: 11
            color: AppTheme.light.surface
            border.width: choice.checked ? AppTheme.light.optionSelectedBorder : AppTheme.light.optionBorder + 0.5
            border.color: choice.checked ? AppTheme.light.primary : AppTheme.light.textSecondary
            Rectangle {
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                color: AppTheme.light.primary
                visible: choice.checked
            }
            FocusRing { shown: choice.visualFocus }
        }
        contentItem: Label {
            leftPadding: choice.indicator.width + choice.spacing
            text: choice.text
            font: choice.font
            color: AppTheme.light.text
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
    }

    // A switch with its label at the start and the track at the end.
    component SettingSwitch: Switch {
        id: toggle
        Layout.fillWidth: true
        Layout.topMargin: 12
        font.pixelSize: AppTheme.light.bodySize
        font.bold: true
        indicator: Rectangle {
            implicitWidth: 48
            implicitHeight: 26
            x: toggle.width - width - toggle.rightPadding
            y: (toggle.height - height) / 2
            radius: 13
            color: toggle.checked ? AppTheme.light.primary : AppTheme.light.surface
            border.width: AppTheme.light.highContrast ? 2 : 1.5
            border.color: toggle.checked ? AppTheme.light.primary : AppTheme.light.textSecondary
            Rectangle {
                x: toggle.checked ? parent.width - width - 4 : 4
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 9
                color: toggle.checked ? AppTheme.light.onPrimary : AppTheme.light.textSecondary
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "check"
                    size: 14
                    color: AppTheme.light.primary
                    visible: toggle.checked
                }
            }
            FocusRing { shown: toggle.visualFocus }
        }
        contentItem: Label {
            rightPadding: toggle.indicator.width + toggle.spacing
            text: toggle.text
            font: toggle.font
            color: AppTheme.light.text
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 4

            Heading {
                text: "Text size"
            }
            ButtonGroup { id: sizes }
            Repeater {
                model: backend.textSizeLabels
                delegate: Choice {
                    required property int index
                    required property string modelData
                    objectName: "textSize" + index
                    text: modelData
                    ButtonGroup.group: sizes
                    checked: backend.textSize === index
                    onClicked: backend.textSize = index
                }
            }

            SettingSwitch {
                objectName: "highContrastSwitch"
                text: "High contrast"
                checked: backend.highContrast
                onToggled: backend.highContrast = checked
            }
            Note {
                text: "Black text on white with stronger outlines."
            }

            SettingSwitch {
                objectName: "paceCueSwitch"
                text: "Pace cue"
                checked: backend.paceCue
                onToggled: backend.paceCue = checked
            }
            Note {
                text: "Beside the timer of a timed examination: on pace, behind or ahead."
            }

            Heading {
                Layout.topMargin: 12
                text: "Graphics"
            }
            ButtonGroup { id: renderers }
            Repeater {
                model: backend.rendererLabels
                delegate: Choice {
                    required property int index
                    required property string modelData
                    objectName: "renderer" + index
                    text: modelData
                    ButtonGroup.group: renderers
                    checked: backend.renderer === index
                    onClicked: backend.renderer = index
                }
            }
            Note {
                objectName: "rendererNote"
                text: backend.rendererNote(GraphicsInfo.api === GraphicsInfo.Software)
            }
        }
    }

    buttons: [
        DialogButton {
            objectName: "displaySettingsDone"
            text: "Done"
            onClicked: dialog.close()
        }
    ]
}
