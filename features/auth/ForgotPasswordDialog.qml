import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "Forgot password?": offers the support contact. `contactRequested` follows once this dialog has
// closed with "Contact support"; "Close" or a click outside closes it without a result.
AppDialog {
    id: dialog

    property bool contact: false

    signal contactRequested()

    objectName: "forgotPasswordDialog"
    title: "Forgot password?"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: contact = false
    onClosed: {
        if (contact) {
            contact = false
            contactRequested()
        }
    }

    Label {
        width: parent.width
        text: "Contact support and we will reset your password."
        wrapMode: Text.WordWrap
        color: AppTheme.light.text
    }

    buttons: [
        AppTextButton {
            implicitHeight: 44 // level with the filled action
            text: "Close"
            onClicked: dialog.close()
        },
        DialogButton {
            objectName: "contactSupportButton"
            text: "Contact support"
            onClicked: {
                dialog.contact = true
                dialog.close()
            }
        }
    ]
}
