import QtQuick
import QtQuick.Controls
import Tuvek

// "Forgot password?" of the marketer portal: offers the support contact, which resets marketer passwords.
// `contactRequested` follows once the dialog has closed with "Contact support"; "Close" or a click outside
// closes it without a result.
AppDialog {
    id: dialog

    property bool contact: false

    signal contactRequested()

    objectName: "marketerForgotPasswordDialog"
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
        text: "Contact support and we will reset your marketer password. You'll be able to log in again with a new password."
        wrapMode: Text.WordWrap
        color: AppTheme.light.text
    }

    buttons: [
        AppTextButton {
            implicitHeight: 44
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
