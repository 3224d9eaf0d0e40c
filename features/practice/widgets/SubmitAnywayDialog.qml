import QtQuick
import QtQuick.Controls
import Tuvek

// Submitting with subjects not completed: names them and asks again.
AppDialog {
    id: dialog

    property var answer: undefined
    property int completed
    property int total
    property var remaining: []

    focus: true
    objectName: "submitAnywayDialog"
    title: "Submit anyway?"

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
