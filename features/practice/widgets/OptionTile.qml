import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// One answer option: the letter badge, the text and, when judged, a check or a cross. The whole box is
// the tap target; `enabled` false keeps the colours and ignores taps. Colours change over 180 ms.
AbstractButton {
    id: tile

    property string letter
    property string optionText
    property int optionState: OptionState.Idle
    readonly property var colors: PracticeLook.optionColors(optionState)

    signal tapped()

    implicitHeight: row.implicitHeight + 24
    hoverEnabled: enabled
    focusPolicy: Qt.NoFocus
    onClicked: tile.tapped()
    Accessible.name: letter + ". " + optionText

    background: Rectangle {
        radius: 12
        color: tile.colors.background
        border.width: 1.5
        border.color: tile.hovered && tile.optionState === OptionState.Idle ? "#BDBDBD" : tile.colors.border
        Behavior on color { ColorAnimation { duration: 180 } }
        Behavior on border.color { ColorAnimation { duration: 180 } }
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
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                radius: 8
                color: tile.colors.badge
                Behavior on color { ColorAnimation { duration: 180 } }
                Text {
                    anchors.centerIn: parent
                    text: tile.letter
                    font.family: AppTheme.light.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                    color: tile.colors.badgeLetter
                    Behavior on color { ColorAnimation { duration: 180 } }
                }
            }

            QuestionRenderer {
                id: optionLabel
                content: tile.optionText
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                // The first line sits level with the badge (the extra line height falls below a line).
                Layout.topMargin: Math.max(0, Math.round((30 - optionMetrics.height) / 2))
            }

            MaterialIcon {
                visible: tile.optionState === OptionState.Correct || tile.optionState === OptionState.Wrong
                name: tile.optionState === OptionState.Correct ? "check_circle" : "cancel"
                color: tile.colors.border
                size: 22
                Layout.alignment: Qt.AlignTop
            }
        }
    }
}
