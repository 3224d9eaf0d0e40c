import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/results": the candidate's finished sessions, most recent first, under a chart of their scores.
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "Past results"
        showBack: true
    }

    PastResultsBackend {
        id: backend
        objectName: "pastResultsBackend"
    }

    HistoryStates {
        anchors.fill: parent
        backend: backend
        errorPrefix: "Could not load results.\n"
    }

    EmptyState {
        objectName: "noPastResults"
        visible: backend.state === "data" && backend.cards.length === 0
        anchors.fill: parent
        icon: "history"
        title: "No past results yet"
        message: "Complete your first practice and it will appear here."
        actionLabel: "Start practice"
        action: function () { backend.startPractice() }
    }

    // At most 20 sessions: a plain column, so the chart above them keeps its place when it grows.
    Flickable {
        id: list
        objectName: "pastResultsList"
        visible: backend.state === "data" && backend.cards.length > 0
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(list.width - 32, 640)
            x: (list.width - width) / 2
            y: 16
            spacing: 10

            ScoreTrendChart {
                id: chart
                objectName: "trendChart"
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                totals: backend.trendTotals
                dates: backend.trendDates
                subjects: backend.trendSubjects
                summary: backend.trendSummary
            }

            Repeater {
                model: backend.cards
                delegate: PastResultCard {
                    required property var modelData
                    required property int index
                    objectName: "resultCard_" + index
                    Layout.fillWidth: true
                    result: modelData
                    onOpened: backend.open(modelData.sessionId)
                }
            }
        }
    }
}
