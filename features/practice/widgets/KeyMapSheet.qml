import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The examination's keys, as the real test's screen lists them. Opened with "?" or F1; any close returns
// to the question.
BottomSheet {
    id: sheet

    property bool timed: true

    objectName: "keyMapSheet"
    implicitHeight: flick.contentHeight + topPadding + bottomPadding
    initialFocus: closeButton

    contentItem: Flickable {
        id: flick
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 6

            Label {
                text: "Keyboard shortcuts"
                font.pixelSize: Math.round(18 * AppTheme.light.textScale)
                font.bold: true
                color: PracticeLook.text
                Layout.topMargin: 12
                Layout.bottomMargin: 4
            }

            // A fixed list (the submit key's words follow `timed` in its row): the rows are made once and
            // never rebuilt under the open sheet.
            Repeater {
                model: [
                    { keys: ["A", "B", "C", "D"], what: "Choose that option" },
                    { keys: ["N"], what: "Next question (or skip)" },
                    { keys: ["P"], what: "Previous question" },
                    { keys: ["J"], what: "Jump to a question or subject" },
                    { keys: ["S"], what: "" },
                    { keys: ["Y", "R"], what: "In the submit question: Y submits, R returns" },
                    { keys: ["Esc"], what: "Leave (asks first)" },
                    { keys: ["?", "F1"], what: "This list" }
                ]
                RowLayout {
                    objectName: "keyMapRow_" + index
                    Layout.fillWidth: true
                    spacing: 12
                    Accessible.role: Accessible.StaticText
                    readonly property string what: modelData.what !== "" ? modelData.what
                                                   : sheet.timed ? "Submit the examination" : "Finish the practice"
                    Accessible.name: modelData.keys.join(", ") + ": " + what
                    Row {
                        spacing: 4
                        Layout.preferredWidth: 148
                        Layout.alignment: Qt.AlignTop
                        Repeater {
                            model: modelData.keys
                            Rectangle {
                                width: Math.max(30, keyLabel.implicitWidth + 14)
                                height: 28
                                radius: 6
                                color: "#F3F4F6"
                                border.color: "#D1D5DB"
                                Label {
                                    id: keyLabel
                                    anchors.centerIn: parent
                                    text: modelData
                                    font.pixelSize: Math.round(13 * AppTheme.light.textScale)
                                    font.bold: true
                                    color: PracticeLook.text
                                }
                            }
                        }
                    }
                    Label {
                        text: parent.what
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        font.pixelSize: Math.round(14 * AppTheme.light.textScale)
                        color: PracticeLook.text
                    }
                }
            }

            AppFilledButton {
                id: closeButton
                objectName: "keyMapClose"
                text: "Back to the question"
                Layout.fillWidth: true
                Layout.topMargin: 10
                onClicked: sheet.close()
            }
        }
    }
}
