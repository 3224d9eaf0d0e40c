import QtQuick
import QtQuick.Controls
import Tuvek

// The examination-style submit question: Y submits, R returns (keys or buttons). Clicking outside does
// not close it; Escape returns.
AppDialog {
    id: dialog

    property var answer: undefined

    focus: true
    objectName: "examSubmitDialog"
    title: "Submit Examination?"
    closePolicy: Popup.CloseOnEscape

    DialogText {
        text: "Press Y to confirm and end your exam.\nPress R to return and continue."
    }

    buttons: [
        AppTextButton {
            objectName: "returnButton"
            text: "Return (R)"
            onClicked: { dialog.answer = "R"; dialog.close() }
        },
        DialogButton {
            objectName: "submitYButton"
            text: "Submit (Y)"
            onClicked: { dialog.answer = "Y"; dialog.close() }
        }
    ]
}
