import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The solution of a question the candidate moves past unanswered; any close moves on. "Continue" has the
// focus: Return, Enter, Space or N (the next key) go on.
BottomSheet {
    id: sheet
    title: "Answer reveal"

    property int questionNumber
    property int totalQuestions
    property string correctAnswer
    property string explanation

    objectName: "revealSheet"
    implicitHeight: column.implicitHeight + topPadding + bottomPadding
    initialFocus: continueButton

    contentItem: ColumnLayout {
        id: column
        spacing: 10

        Keys.onPressed: (event) => {
            const plain = !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            if (plain && !event.isAutoRepeat && [Qt.Key_N, Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space].indexOf(event.key) >= 0) {
                event.accepted = true
                sheet.close()
            }
        }

        Label {
            text: "Answer reveal"
            font.pixelSize: 18
            font.bold: true
            color: PracticeLook.text
            Layout.topMargin: 12
        }
        Label {
            text: "Question " + sheet.questionNumber + "/" + sheet.totalQuestions
            color: "#6B7280"
        }
        RowLayout {
            spacing: 8
            MaterialIcon { name: "check_circle"; color: "#43A047"; size: 22 }
            Label {
                objectName: "revealAnswer"
                text: "Correct answer: " + sheet.correctAnswer
                font.bold: true
                color: PracticeLook.text
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: explanationText.implicitHeight + 24
            radius: 12
            color: "#F3F4F6"
            QuestionRenderer {
                id: explanationText
                x: 12
                y: 12
                width: parent.width - 24
                content: sheet.explanation
            }
        }
        AppFilledButton {
            id: continueButton
            objectName: "continueButton"
            text: "Continue"
            Layout.fillWidth: true
            Layout.topMargin: 6
            onClicked: sheet.close()
        }
    }
}
