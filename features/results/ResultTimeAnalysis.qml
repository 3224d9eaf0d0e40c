import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "Time analysis" of a finished session, from the question times this computer kept: the time on screen
// per subject, the average seconds per question against the target, a chart of every question's seconds
// and the five slowest questions. Absent (nothing at all) when this computer holds no complete log of the
// session.
AppCard {
    id: card

    property alias sessionId: analysis.sessionId
    property alias finishedSession: analysis.finishedSession

    objectName: "timeAnalysis"
    visible: analysis.available
    padding: 16
    Accessible.role: Accessible.Grouping
    Accessible.name: "Time analysis"
    Accessible.description: analysis.summary

    TimeAnalysisBackend {
        id: analysis
        objectName: "timeAnalysisBackend"
    }

    // Built once the analysis is there, so that every row is laid out with its figures.
    contentItem: Loader {
        active: analysis.available
        sourceComponent: analysisContent
    }

    Component {
        id: analysisContent

        ColumnLayout {
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                MaterialIcon {
                    name: "timer"
                    size: 20
                }
                Label {
                    text: "Time analysis"
                    font.pixelSize: AppTheme.light.titleSize - 2
                    font.bold: true
                    color: AppTheme.light.text
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "timeTotal"
                    text: analysis.totalText
                    color: AppTheme.light.textSecondary
                    font.pixelSize: AppTheme.light.smallSize
                }
            }

            // The average against the target.
            Rectangle {
                id: averageBox
                Layout.fillWidth: true
                implicitHeight: averageRow.implicitHeight + 16
                radius: 10
                readonly property bool slow: analysis.averageSeconds > analysis.targetSeconds
                color: AppTheme.light.highContrast ? AppTheme.light.surface : slow ? "#FEF3C7" : "#D1FAE5"
                border.width: AppTheme.light.highContrast ? 1.5 : 0
                border.color: AppTheme.light.text
                RowLayout {
                    id: averageRow
                    anchors.fill: parent
                    anchors.margins: 8
                    anchors.leftMargin: 12
                    spacing: 8
                    Label {
                        objectName: "averageText"
                        text: "Average " + analysis.averageText
                        font.weight: Font.DemiBold
                        color: AppTheme.light.highContrast ? AppTheme.light.text : averageBox.slow ? "#92400E" : "#065F46"
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "targetText"
                        text: analysis.targetText
                        color: AppTheme.light.highContrast ? AppTheme.light.text : averageBox.slow ? "#92400E" : "#065F46"
                    }
                }
            }

            Repeater {
                model: analysis.subjects
                delegate: RowLayout {
                    required property var modelData
                    objectName: "subjectTime_" + modelData.subject
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        text: modelData.subject
                        color: AppTheme.light.text
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: modelData.questionsText
                        color: AppTheme.light.textSecondary
                        font.pixelSize: AppTheme.light.smallSize
                    }
                    Label {
                        text: modelData.timeText
                        font.bold: true
                        color: AppTheme.light.text
                        horizontalAlignment: Text.AlignRight
                        Layout.minimumWidth: Math.round(80 * AppTheme.light.textScale)
                    }
                }
            }

            SecondsChart {
                objectName: "secondsChart"
                Layout.fillWidth: true
                Layout.topMargin: 4
                seconds: analysis.seconds
                subjectStarts: analysis.subjectStarts
                orderSubjects: analysis.orderSubjects
                target: analysis.targetSeconds
                summary: analysis.summary
            }

            Label {
                text: "Slowest questions"
                font.bold: true
                color: AppTheme.light.text
                Layout.topMargin: 4
            }
            Repeater {
                model: analysis.slowest
                delegate: RowLayout {
                    required property var modelData
                    required property int index
                    objectName: "slowest_" + index
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        text: (index + 1) + ".  " + modelData.label
                        color: AppTheme.light.text
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: modelData.secondsText
                        font.bold: true
                        color: AppTheme.light.text
                    }
                }
            }
        }
    }
}
