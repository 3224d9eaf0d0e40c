import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/results/:sessionId": one finished session of the history.
Page {
    id: screen

    property string sessionId

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "Result detail"
        showBack: true
    }

    ResultDetailBackend {
        id: backend
        objectName: "detailBackend"
        sessionId: screen.sessionId
    }

    HistoryStates {
        anchors.fill: parent
        backend: backend
    }

    Label {
        objectName: "resultNotFound"
        visible: backend.state === "data" && !backend.found
        anchors.centerIn: parent
        text: "Result not found."
        color: AppTheme.light.textSecondary
    }

    Flickable {
        id: flick
        visible: backend.state === "data" && backend.found
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 32, 640)
            x: (flick.width - width) / 2
            y: 16
            spacing: 12

            Rectangle {
                objectName: "detailSummary"
                Layout.fillWidth: true
                implicitHeight: summaryColumn.implicitHeight + 40
                radius: 20
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#1E3A8A" }
                    GradientStop { position: 1.0; color: "#3B5BA5" }
                }
                ColumnLayout {
                    id: summaryColumn
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 4
                    Label {
                        text: backend.modeLabel
                        color: Qt.rgba(1, 1, 1, 0.85)
                        font.weight: Font.DemiBold
                    }
                    Row {
                        Label {
                            id: bigScore
                            objectName: "detailScore"
                            text: backend.totalScoreText
                            color: "white"
                            font.pixelSize: Math.round(44 * AppTheme.light.textScale)
                            font.weight: Font.Black
                        }
                        Label {
                            anchors.baseline: bigScore.baseline
                            text: "/400"
                            color: Qt.rgba(1, 1, 1, 0.8)
                            font.pixelSize: Math.round(18 * AppTheme.light.textScale)
                        }
                    }
                    Label {
                        objectName: "detailSummaryLine"
                        text: backend.summaryLine
                        color: Qt.rgba(1, 1, 1, 0.85)
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            Label {
                text: "By subject"
                font.pixelSize: AppTheme.light.titleSize
                font.bold: true
                color: AppTheme.light.text
                Layout.topMargin: 6
            }

            Repeater {
                model: backend.subjects
                delegate: AppCard {
                    required property var modelData
                    objectName: "detailSubject_" + modelData.subject
                    Layout.fillWidth: true
                    padding: 14
                    contentItem: RowLayout {
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                text: modelData.subject
                                font.weight: Font.DemiBold
                                color: AppTheme.light.text
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Label {
                                text: modelData.countLine
                                font.pixelSize: AppTheme.light.smallSize
                                color: AppTheme.light.textSecondary
                            }
                        }
                        Label {
                            text: modelData.scoreText
                            font.bold: true
                            color: AppTheme.light.text
                        }
                    }
                }
            }

            ResultTimeAnalysis {
                sessionId: screen.sessionId
                Layout.fillWidth: true
                Layout.topMargin: 6
            }

            Label {
                objectName: "timeSpent"
                visible: backend.timeSpent !== ""
                text: backend.timeSpent
                color: AppTheme.light.textSecondary
                Layout.topMargin: 4
            }
        }
    }
}
