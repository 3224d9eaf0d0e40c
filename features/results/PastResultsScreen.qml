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

    ListView {
        id: list
        objectName: "pastResultsList"
        visible: backend.state === "data" && backend.cards.length > 0
        anchors.fill: parent
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: backend.cards
        readonly property real columnWidth: Math.min(width - 32, 640)

        header: Item {
            width: list.width
            implicitHeight: chart.implicitHeight + 26
            ScoreTrendChart {
                id: chart
                objectName: "trendChart"
                x: (list.width - list.columnWidth) / 2
                y: 16
                width: list.columnWidth
                totals: backend.trendTotals
                dates: backend.trendDates
                subjects: backend.trendSubjects
                summary: backend.trendSummary
            }
        }

        delegate: Item {
            required property var modelData
            required property int index
            width: list.width
            implicitHeight: card.implicitHeight
            PastResultCard {
                id: card
                objectName: "resultCard_" + index
                x: (list.width - list.columnWidth) / 2
                width: list.columnWidth
                result: modelData
                onOpened: backend.open(modelData.sessionId)
            }
        }

        footer: Item { width: list.width; height: 24 }
    }
}
