import QtQuick
import QtQuick.Controls
import Tuvek

// Leaving the practice screen; the session stays open on the server.
AppDialog {
    id: dialog

    property var answer: undefined
    property bool timed

    focus: true
    objectName: "leaveDialog"
    title: "Leave practice?"

    DialogText {
        objectName: "leaveText"
        text: dialog.timed
              ? "Your answers are saved, but the timer keeps running while you are away. You can resume from the home screen."
              : "Your progress is saved. You can resume later."
    }

    buttons: [
        AppTextButton {
            objectName: "stayButton"
            text: "Stay"
            onClicked: { dialog.answer = false; dialog.close() }
        },
        DialogButton {
            objectName: "leaveButton"
            text: "Leave"
            onClicked: { dialog.answer = true; dialog.close() }
        }
    ]
}
