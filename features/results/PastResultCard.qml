import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// One finished session in the list: mode and score, date, correct answers, subject chips, and how it ended.
AbstractButton {
    id: card

    // PastResultsBackend.cardOf
    property var result: ({})
    signal opened()

    implicitHeight: column.implicitHeight + 32
    hoverEnabled: true
    Accessible.name: (result.modeLabel || "") + ", " + (result.totalScoreText || "") + " out of 400, " + (result.dateText || "")
    onClicked: opened()

    background: Rectangle {
        FocusRing {}
        radius: AppTheme.light.cardRadius
        color: card.down ? "#F3F4F6" : AppTheme.light.surface
        border.width: 1
        border.color: card.hovered ? AppTheme.light.primaryLight : AppTheme.light.border
    }

    contentItem: Item {}

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: card.result.modeLabel || ""
                font.bold: true
                color: AppTheme.light.text
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Row {
                Label {
                    id: score
                    objectName: "cardScore"
                    text: card.result.totalScoreText || ""
                    font.pixelSize: Math.round(24 * AppTheme.light.textScale)
                    font.bold: true
                    color: AppTheme.light.primary
                }
                Label {
                    anchors.baseline: score.baseline
                    text: "/400"
                    font.pixelSize: AppTheme.light.smallSize
                    color: AppTheme.light.textSecondary
                }
            }
        }
        Label {
            objectName: "cardDate"
            text: card.result.dateText || ""
            font.pixelSize: AppTheme.light.smallSize
            color: AppTheme.light.textSecondary
        }
        Label {
            objectName: "cardCorrect"
            text: card.result.correctLine || ""
            color: AppTheme.light.text
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            visible: (card.result.chips || []).length > 0
            Repeater {
                model: card.result.chips || []
                delegate: Rectangle {
                    required property string modelData
                    objectName: "chip_" + modelData
                    implicitWidth: chipLabel.implicitWidth + 16
                    implicitHeight: chipLabel.implicitHeight + 8
                    radius: 8
                    color: "#F3F4F6"
                    Label {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.pixelSize: Math.round(12 * AppTheme.light.textScale)
                        color: AppTheme.light.textSecondary
                    }
                }
            }
        }
        RowLayout {
            visible: (card.result.flagText || "") !== ""
            spacing: 6
            MaterialIcon { name: "info_outline"; size: 16; color: "#F59E0B" }
            Label {
                objectName: "cardFlag"
                text: card.result.flagText || ""
                font.pixelSize: AppTheme.light.smallSize
                color: AppTheme.light.highContrast ? "#7C2D12" : "#B45309"
            }
        }
    }
}
