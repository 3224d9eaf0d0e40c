import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// One answer option: the letter badge, the text and, when judged, a check or a cross. The whole box is
// the tap target; `enabled` false keeps the colours and ignores taps. Colours change over 180 ms. In high
// contrast the states differ by more than colour: a heavier border for the chosen and judged options
// and an icon for each state but idle. Tab reaches it; Space chooses it. A radio button (one answer of
// several), checked when it is the candidate's answer; pressing it only reports the press, the page
// decides (the answer may be locked).
RadioButton {
    id: tile

    property string letter
    property string optionText
    property int optionState: OptionState.Idle
    // The candidate's answer (also when judged correct).
    property bool chosen: optionState === OptionState.Selected || optionState === OptionState.Wrong
    readonly property var colors: PracticeLook.optionColors(optionState)
    readonly property bool marked: optionState !== OptionState.Idle
    readonly property bool highContrast: AppTheme.light.highContrast
    readonly property int badgeSide: Math.round(30 * AppTheme.light.textScale)

    signal tapped()

    implicitHeight: row.implicitHeight + 24
    padding: 0
    spacing: 0
    indicator: null
    checkable: false
    autoExclusive: false
    checked: chosen
    hoverEnabled: enabled
    focusPolicy: Qt.TabFocus
    onClicked: tile.tapped()
    Accessible.name: PracticeLook.optionAccessibleName(letter, optionText, optionState, chosen)

    background: Rectangle {
        objectName: "optionFrame"
        radius: 12
        color: tile.colors.background
        border.width: !tile.highContrast ? 1.5
                      : tile.marked ? AppTheme.light.optionSelectedBorder : AppTheme.light.optionBorder
        border.color: tile.hovered && tile.optionState === OptionState.Idle ? "#BDBDBD"
                      : tile.highContrast && tile.optionState === OptionState.Selected ? AppTheme.light.optionSelectedBorderColor
                      : tile.highContrast && tile.optionState === OptionState.Idle ? AppTheme.light.text
                      : tile.colors.border
        Behavior on color { ColorAnimation { duration: 180 } }
        Behavior on border.color { ColorAnimation { duration: 180 } }
        FocusRing {}
    }

    FontMetrics {
        id: optionMetrics
        font: optionLabel.font
    }

    contentItem: Item {
        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12

            Rectangle {
                objectName: "badge"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: tile.badgeSide
                Layout.preferredHeight: tile.badgeSide
                radius: 8
                color: tile.colors.badge
                Behavior on color { ColorAnimation { duration: 180 } }
                Text {
                    anchors.centerIn: parent
                    text: tile.letter
                    font.family: AppTheme.light.fontFamily
                    font.pixelSize: Math.round(14 * AppTheme.light.textScale)
                    font.bold: true
                    color: tile.highContrast && !tile.marked ? AppTheme.light.text : tile.colors.badgeLetter
                    Behavior on color { ColorAnimation { duration: 180 } }
                }
            }

            QuestionRenderer {
                id: optionLabel
                objectName: "optionText"
                content: tile.optionText
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                // The first line sits level with the badge (the extra line height falls below a line).
                Layout.topMargin: Math.max(0, Math.round((tile.badgeSide - optionMetrics.height) / 2))
            }

            // Correct and wrong always carry their icon; in high contrast the chosen option too.
            MaterialIcon {
                objectName: "optionStateIcon"
                visible: tile.optionState === OptionState.Correct || tile.optionState === OptionState.Wrong
                         || (tile.optionState === OptionState.Selected && AppTheme.light.optionStateIcons)
                name: tile.optionState === OptionState.Correct ? "check_circle"
                      : tile.optionState === OptionState.Wrong ? "cancel" : "radio_button_checked"
                color: tile.optionState === OptionState.Selected ? AppTheme.light.optionSelectedBorderColor : tile.colors.border
                size: Math.round(22 * AppTheme.light.textScale)
                Layout.alignment: Qt.AlignTop
            }
        }
    }
}
