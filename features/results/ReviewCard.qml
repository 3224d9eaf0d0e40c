import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// One missed or unanswered question: status and subject, the question, both answers and the explanation.
Rectangle {
    id: card

    // ReviewBackend.cardOf
    property var item: ({})
    readonly property bool missed: item.missed === true

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: "white"
    border.width: 1
    border.color: AppTheme.light.border

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            MaterialIcon {
                name: card.missed ? "highlight_off" : "skip_next"
                size: 18
                color: card.missed ? AppTheme.light.error : AppTheme.light.textSecondary
            }
            Label {
                objectName: "statusLabel"
                text: card.item.statusLabel || ""
                font.weight: Font.DemiBold
                color: card.missed ? AppTheme.light.error : AppTheme.light.textSecondary
            }
            Label {
                text: card.item.subject || ""
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.light.smallSize
                color: AppTheme.light.textSecondary
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }

        // The practice screen's question view: the same preparation of the server's text.
        QuestionRenderer {
            objectName: "questionText"
            content: card.item.questionText || ""
            fontSize: 15
            Layout.fillWidth: true
        }

        Flow {
            Layout.fillWidth: true
            spacing: 16
            Label {
                objectName: "yourAnswer"
                textFormat: Text.StyledText
                text: "Your answer: <b><font color=\"" + (card.missed ? AppTheme.light.error : AppTheme.light.textSecondary) + "\">"
                      + String(card.item.shownAnswer || "").replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</font></b>"
                color: AppTheme.light.text
            }
            Label {
                objectName: "correctAnswer"
                textFormat: Text.StyledText
                text: "Correct: <b><font color=\"#059669\">"
                      + String(card.item.correctAnswer || "").replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</font></b>"
                color: AppTheme.light.text
            }
        }

        Rectangle {
            objectName: "explanationBox"
            visible: card.item.showExplanation === true
            Layout.fillWidth: true
            implicitHeight: explanation.implicitHeight + 24
            radius: 10
            color: "#F3F4F6"
            QuestionRenderer {
                id: explanation
                objectName: "explanationText"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                fontSize: 13
                content: card.item.explanation || ""
            }
        }
    }
}
