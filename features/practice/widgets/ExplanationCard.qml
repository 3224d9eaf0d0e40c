import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The judgement of an answer in the untimed mode with solutions, with the explanation.
Rectangle {
    id: card

    property bool correct
    property string explanation

    objectName: "explanationCard"
    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: correct ? "#E8F5E9" : "#FFEBEE"

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8
        RowLayout {
            spacing: 6
            MaterialIcon {
                name: card.correct ? "check_circle" : "cancel"
                color: card.correct ? "#2E7D32" : "#C62828"
                size: 20
            }
            Label {
                text: card.correct ? "Correct!" : "Incorrect"
                font.bold: true
                color: card.correct ? "#2E7D32" : "#C62828"
            }
        }
        QuestionRenderer {
            Layout.fillWidth: true
            content: card.explanation
            fontSize: 14
        }
    }
}
