import QtQuick
import QtQuick.Controls
import Tuvek

// The guest's unfinished demo: resume it or not. `answered` carries true for "Resume" and false for
// "Cancel"; dismissing the dialog answers nothing.
AppDialog {
    id: dialog

    signal answered(bool resume)

    objectName: "guestResumeDialog"
    title: "Practice in progress"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Label {
        width: parent.width
        text: "You already have an unfinished practice session. Resume it to continue where you left off."
        wrapMode: Text.Wrap
        color: AppTheme.light.textSecondary
    }
    buttons: [
        AppTextButton {
            objectName: "resumeCancelButton"
            text: "Cancel"
            onClicked: { dialog.close(); dialog.answered(false) }
        },
        DialogButton {
            objectName: "resumeAcceptButton"
            text: "Resume"
            onClicked: { dialog.close(); dialog.answered(true) }
        }
    ]
}
