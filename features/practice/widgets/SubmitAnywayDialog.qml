import QtQuick
import QtQuick.Controls
import Tuvek

// Submitting with subjects not completed: names them and asks again. Y submits, like the examination's
// submit question; a Y that follows the one which closed that question at once (a double press, within
// `settleMs` of opening) is not taken, so the remaining subjects are always seen before they are given up.
AppDialog {
    id: dialog

    property var answer: undefined
    property int completed
    property int total
    property var remaining: []
    property int settleMs: 400
    property double openedAt: 0

    focus: true
    objectName: "submitAnywayDialog"
    title: "Submit anyway?"
    onOpened: openedAt = Date.now()
    onKeyPressed: (event) => {
        if (event.key === Qt.Key_Y && !event.isAutoRepeat
                && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))) {
            event.accepted = true
            if (Date.now() - openedAt >= settleMs) {
                dialog.answer = true
                dialog.close()
            }
        }
    }

    DialogText {
        objectName: "submitAnywayText"
        text: "You have completed " + dialog.completed + "/" + dialog.total + " subjects.\nRemaining: "
              + dialog.remaining.join(", ")
    }

    buttons: [
        AppTextButton {
            objectName: "submitAnywayCancel"
            text: "Cancel"
            onClicked: { dialog.answer = false; dialog.close() }
        },
        DialogButton {
            objectName: "submitAnywayButton"
            text: "Submit"
            onClicked: { dialog.answer = true; dialog.close() }
        }
    ]
}
