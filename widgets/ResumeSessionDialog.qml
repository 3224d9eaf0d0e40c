import QtQuick
import QtQuick.Controls
import Tuvek

// Offered when a start is refused because an unfinished session exists. `result`: true (Resume), false
// (Cancel), or nothing when dismissed by clicking outside or Escape.
AppDialog {
    id: dialog

    property var answer: undefined

    objectName: "resumeSessionDialog"
    focus: true
    title: "Practice in progress"

    Label {
        width: parent ? parent.width : implicitWidth
        text: "You already have an unfinished practice session. Resume it to continue where you left off."
        wrapMode: Text.Wrap
        color: AppTheme.light.textSecondary
        font.family: AppTheme.light.fontFamily
        font.pixelSize: AppTheme.light.bodySize
        lineHeight: 1.3
    }

    buttons: [
        AppTextButton {
            objectName: "resumeCancelButton"
            text: "Cancel"
            onClicked: { dialog.answer = false; dialog.close() }
        },
        DialogButton {
            objectName: "resumeButton"
            text: "Resume"
            onClicked: { dialog.answer = true; dialog.close() }
        }
    ]
}
