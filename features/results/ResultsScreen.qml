import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/practice/results": the finished session's score out of 400, the share card, the subjects, and the
// ways on (review, home). A score of at least half plays one burst of paper behind the column.
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }

    ResultsBackend {
        id: backend
        objectName: "resultsBackend"
    }

    header: BrandHeader {
        title: "Results"
        showBack: true
        leading: AbstractButton {
            objectName: "closeButton"
            implicitWidth: 40
            implicitHeight: 40
            Accessible.name: "Close"
            onClicked: backend.leave()
            contentItem: MaterialIcon {
                name: "close"
                size: 22
                color: AppTheme.light.text
            }
            background: Rectangle {
                FocusRing {}
                radius: 20
                color: parent.pressed ? Qt.rgba(0, 0, 0, 0.08) : "transparent"
            }
        }
    }

    Label {
        objectName: "noResults"
        visible: !backend.hasResults
        anchors.centerIn: parent
        text: "No results."
        color: AppTheme.light.textSecondary
    }

    ResultCelebration {
        id: celebration
        objectName: "celebration"
        anchors.fill: parent
        z: -1
        backend: backend
        active: backend.hasResults && backend.celebrate
        freezeAfterMs: backend.celebrationFreezeMs
    }

    Flickable {
        id: flick
        visible: backend.hasResults
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 32, 560)
            x: (flick.width - width) / 2
            y: 16
            spacing: 14

            Item {
                id: captureBoundary
                objectName: "captureBoundary"
                Layout.fillWidth: true
                implicitHeight: shareCard.implicitHeight
                ResultShareCard {
                    id: shareCard
                    anchors.left: parent.left
                    anchors.right: parent.right
                    backend: backend
                }
            }

            ResultScoreSummary {
                Layout.fillWidth: true
                backend: backend
            }

            AppOutlinedButton {
                id: shareButton
                objectName: "shareButton"
                text: "Share this result"
                enabled: !backend.sharing
                onClicked: backend.share(captureBoundary)
                contentItem: IconLabel {
                    icon: "share"
                    label: shareButton.text
                    tint: "#1E3A8A"
                    font: shareButton.font
                }
                background: Rectangle {
                    radius: AppTheme.light.buttonRadius
                    color: shareButton.down ? Qt.rgba(0.12, 0.23, 0.54, 0.06) : "transparent"
                    border.width: AppTheme.light.outlinedButtonBorder
                    border.color: Qt.rgba(0x1E / 255, 0x3A / 255, 0x8A / 255, 0.3)
                    FocusRing {}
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
                delegate: ResultSubjectRow {
                    required property var modelData
                    Layout.fillWidth: true
                    row: modelData
                }
            }

            ResultTimeAnalysis {
                finishedSession: true
                Layout.fillWidth: true
                Layout.topMargin: 6
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 12
                AppOutlinedButton {
                    id: homeButton
                    objectName: "homeButton"
                    text: "Home"
                    Layout.preferredWidth: 1
                    implicitWidth: 120
                    onClicked: backend.leave()
                    contentItem: IconLabel { icon: "home"; label: homeButton.text; tint: AppTheme.light.primary; font: homeButton.font }
                }
                AppFilledButton {
                    id: reviewButton
                    objectName: "reviewButton"
                    text: "Review"
                    Layout.preferredWidth: 1
                    implicitWidth: 120
                    onClicked: AppRouter.pushFromQml("/practice/review")
                    contentItem: IconLabel { icon: "rate_review"; label: reviewButton.text; tint: "white"; font: reviewButton.font }
                }
            }
        }
    }
}
