import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The question navigator on narrow windows; closes with {question: n}.
BottomSheet {
    id: sheet
    title: "Questions"

    property string subject
    property int total
    property int current
    property var answered: []

    objectName: "navigatorSheet"
    implicitHeight: flick.contentHeight + topPadding + bottomPadding
    // The current question's cell takes the focus: arrows and Tab move on, Return picks.
    onAboutToShow: initialFocus = cells.cellFor(sheet.current)

    contentItem: Flickable {
        id: flick
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: column
            width: flick.width
            spacing: 10
            Label {
                text: sheet.subject + " questions"
                font.pixelSize: 18
                font.bold: true
                color: PracticeLook.text
                Layout.topMargin: 12
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            NavigatorLegend { Layout.fillWidth: true }
            QuestionNavigator {
                id: cells
                Layout.fillWidth: true
                total: sheet.total
                current: sheet.current
                answered: sheet.answered
                onPicked: (number) => { sheet.answer = { question: number }; sheet.close() }
            }
        }
    }
}
