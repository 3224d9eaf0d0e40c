import QtQuick
import QtQuick.Controls
import Tuvek

// Leaving the practice screen; the session stays open on the server. It says "saved" only when every
// answer is on disk; answers the disk refused are named, and leaving tries them once more.
AppDialog {
    id: dialog

    property var answer: undefined
    property bool timed
    property int unsaved: 0

    focus: true
    objectName: "leaveDialog"
    title: "Leave practice?"

    DialogText {
        objectName: "leaveText"
        text: dialog.unsaved > 0
              ? (dialog.unsaved === 1 ? "1 answer is" : dialog.unsaved + " answers are")
                + " not saved on this computer yet. Leaving tries once more to save or send "
                + (dialog.unsaved === 1 ? "it." : "them.")
                + (dialog.timed ? " The timer keeps running while you are away." : "")
              : dialog.timed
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
