import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The score box under the share card: counts on the left, the score out of 400 and the percent right.
AppCard {
    id: summary

    property ResultsBackend backend

    objectName: "scoreSummary"
    padding: 16

    contentItem: RowLayout {
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: "JAMB score"
                font.weight: Font.DemiBold
                color: AppTheme.light.text
            }
            Label {
                objectName: "countsLine"
                text: summary.backend.countsLine
                font.pixelSize: AppTheme.light.smallSize
                color: AppTheme.light.textSecondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        ColumnLayout {
            spacing: 0
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            Row {
                Layout.alignment: Qt.AlignRight
                Label {
                    id: scoreText
                    objectName: "summaryScore"
                    text: summary.backend.totalScoreText
                    font.pixelSize: Math.round(28 * AppTheme.light.textScale)
                    font.weight: Font.ExtraBold
                    color: AppTheme.light.text
                }
                Label {
                    text: "/400"
                    anchors.baseline: scoreText.baseline
                    font.pixelSize: Math.round(14 * AppTheme.light.textScale)
                    color: AppTheme.light.textSecondary
                }
            }
            Label {
                Layout.alignment: Qt.AlignRight
                text: summary.backend.percentText + "%"
                font.pixelSize: AppTheme.light.smallSize
                color: AppTheme.light.textSecondary
            }
        }
    }
}
