import QtQuick
import QtQuick.Controls
import Tuvek

// The question navigator beside the question on wide windows: the legend and every question's cell,
// scrolled so that the current question's cell stays in view as the candidate moves.
Rectangle {
    id: root
    objectName: "sideNavigator"
    property int total: 0
    property int current: 0
    property var answered: []
    signal picked(int number)

    width: 300
    color: "#F9FAFB"
    border.color: "#E5E7EB"

    // Brings the current question's cell into view (the screen calls it whenever the question changes).
    function followCurrent() { Qt.callLater(sideFlick.followCurrent) }

    Flickable {
        id: sideFlick
        objectName: "sideNavigatorArea"
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: sideColumn.implicitHeight
        function followCurrent() {
            const cell = sideNavigatorCells.cellFor(root.current)
            if (cell && visible)
                FocusInView.scrollIntoView(cell)
        }
        onHeightChanged: Qt.callLater(followCurrent)
        onVisibleChanged: Qt.callLater(followCurrent)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: sideColumn
            width: parent.width
            spacing: 12
            Label {
                text: "Questions"
                font.bold: true
                font.pixelSize: 15
                color: PracticeLook.text
            }
            NavigatorLegend { width: parent.width }
            QuestionNavigator {
                id: sideNavigatorCells
                width: parent.width
                total: root.total
                current: root.current
                answered: root.answered
                onPicked: (number) => root.picked(number)
            }
        }
    }
}
