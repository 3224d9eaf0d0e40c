import QtQuick
import QtQuick.Controls
import Tuvek

// Numbered buttons for the questions of the current subject. Answered: filled in the primary colour
// with a small check; unanswered: white with a grey outline; current: a thick dark ring and bold number.
// Colour is never the only cue.
Flow {
    id: nav

    property int total
    property int current
    property var answered: []

    signal picked(int number)

    // The cell of question `number`, or null.
    function cellFor(number) {
        return cells.itemAt(number - 1)
    }

    spacing: 6

    Repeater {
        id: cells
        model: nav.total
        AbstractButton {
            id: cell
            readonly property int number: index + 1
            readonly property bool isAnswered: nav.answered[index] === 1
            readonly property bool isCurrent: number === nav.current
            objectName: "navQuestion_" + number
            width: 40
            height: 40
            focusPolicy: Qt.TabFocus
            hoverEnabled: true
            onClicked: nav.picked(number)
            Accessible.name: "Question " + number + (isAnswered ? ", answered" : ", not answered")
                             + (isCurrent ? ", current" : "")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Question " + number + (isAnswered ? " (answered)" : "")

            background: Rectangle {
                radius: 10
                color: cell.isAnswered ? AppTheme.light.primary : "white"
                border.width: cell.isCurrent ? 3 : 1
                border.color: cell.isCurrent ? (cell.isAnswered ? "#F59E0B" : PracticeLook.text)
                                             : (cell.isAnswered ? AppTheme.light.primary : "#D1D5DB")
                FocusRing {}
            }
            contentItem: Item {
                Text {
                    anchors.centerIn: parent
                    text: cell.number
                    font.family: AppTheme.light.fontFamily
                    font.pixelSize: 13
                    font.bold: cell.isCurrent
                    color: cell.isAnswered ? "white" : PracticeLook.text
                }
                MaterialIcon {
                    visible: cell.isAnswered
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 1
                    name: "check"
                    size: 11
                    color: "white"
                }
            }
        }
    }
}
