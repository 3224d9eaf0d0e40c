import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "Jump to question" within the current subject, and with several subjects "Jump to subject".
// Closes with {question: n} or {subject: name}; dismissed, with nothing. The number field has the focus
// when it opens (a desktop has no on-screen keyboard to cover the list); Tab reaches "Go" and the subject
// rows, the arrows move between the rows, and Return or Space opens one.
BottomSheet {
    id: sheet
    title: "Jump to question"

    property string subject
    property int total
    property var subjects: []
    property var completedSubjects: []

    objectName: "jumpSheet"
    implicitHeight: flick.contentHeight + topPadding + bottomPadding

    JumpSheetBackend {
        id: jump
        total: sheet.total
    }

    function goToQuestion() {
        const n = jump.questionFor(numberField.text)
        if (n > 0) {
            sheet.answer = { question: n }
            sheet.close()
        }
    }

    initialFocus: numberField

    // Gives the focus to the subject row `index` moves to (the current subject's row is skipped).
    function focusRow(from, step) {
        for (let i = from + step; i >= 0 && i < subjectRows.count; i += step) {
            const row = subjectRows.itemAt(i)
            if (row && row.enabled) {
                row.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    contentItem: Flickable {
        id: flick
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 8

            Label {
                text: "Jump to question"
                font.pixelSize: 18
                font.bold: true
                color: PracticeLook.text
                Layout.topMargin: 12
            }
            Label {
                text: sheet.subject + ": between 1 and " + sheet.total
                color: "#6B7280"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
            }
            AppTextField {
                id: numberField
                objectName: "jumpNumberField"
                placeholderText: "Question number"
                inputMethodHints: Qt.ImhDigitsOnly
                Layout.fillWidth: true
                onAccepted: sheet.goToQuestion()
            }
            Label {
                objectName: "jumpError"
                visible: jump.errorText !== ""
                text: jump.errorText
                color: "#DC2626"
                font.pixelSize: 13
            }
            AppFilledButton {
                objectName: "jumpGoButton"
                text: "Go"
                Layout.fillWidth: true
                onClicked: sheet.goToQuestion()
            }

            Label {
                visible: sheet.subjects.length > 1
                text: "Jump to subject"
                font.pixelSize: 16
                font.bold: true
                color: PracticeLook.text
                Layout.topMargin: 12
            }
            Repeater {
                id: subjectRows
                model: sheet.subjects.length > 1 ? sheet.subjects : []
                ItemDelegate {
                    id: row
                    readonly property bool current: modelData === sheet.subject
                    readonly property bool done: sheet.completedSubjects.indexOf(modelData) >= 0
                    objectName: "jumpSubject_" + modelData
                    text: modelData
                    enabled: !current
                    focusPolicy: Qt.StrongFocus
                    Keys.onUpPressed: sheet.focusRow(index, -1)
                    Keys.onDownPressed: sheet.focusRow(index, 1)
                    Layout.fillWidth: true
                    padding: 10
                    onClicked: { sheet.answer = { subject: modelData }; sheet.close() }
                    Accessible.name: modelData + (row.current ? ", current" : row.done ? ", completed" : "")
                    background: Rectangle { color: row.down ? "#F3F4F6" : "transparent"; radius: 10; FocusRing {} }
                    contentItem: RowLayout {
                        spacing: 8
                        ColumnLayout {
                            spacing: 0
                            Layout.fillWidth: true
                            Label {
                                text: modelData
                                color: row.current ? "#9CA3AF" : PracticeLook.text
                                font.pixelSize: 15
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                            }
                            Label {
                                visible: row.done
                                text: "Completed · tap to review"
                                color: "#6B7280"
                                font.pixelSize: 12
                            }
                        }
                        Label {
                            visible: row.current
                            text: "Current"
                            color: "#6B7280"
                            font.pixelSize: 13
                        }
                        MaterialIcon {
                            visible: !row.current
                            name: row.done ? "check_circle" : "chevron_right"
                            color: row.done ? "#43A047" : "#9CA3AF"
                            size: 22
                        }
                    }
                }
            }
        }
    }
}
