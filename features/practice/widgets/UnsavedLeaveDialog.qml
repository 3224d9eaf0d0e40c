import QtQuick
import QtQuick.Controls
import Tuvek

// Leaving was tried, but some answers could be neither saved on this computer nor sent: says how many,
// and lets the candidate stay (the default) or leave without them.
AppDialog {
    id: dialog

    property var answer: undefined
    property int count

    focus: true
    objectName: "unsavedLeaveDialog"
    title: "Answers not saved"

    DialogText {
        objectName: "unsavedLeaveText"
        text: (dialog.count === 1 ? "1 answer could" : dialog.count + " answers could")
              + " not be saved on this computer or sent. Stay on this page and try again when the connection "
              + "or the disk is back. If you leave, " + (dialog.count === 1 ? "it is" : "they are")
              + " kept only until the app closes."
    }

    buttons: [
        AppTextButton {
            objectName: "leaveAnywayButton"
            text: "Leave anyway"
            onClicked: { dialog.answer = true; dialog.close() }
        },
        DialogButton {
            objectName: "unsavedStayButton"
            text: "Stay"
            onClicked: { dialog.answer = false; dialog.close() }
        }
    ]
}
