import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The support contact dialog: the number to call, to select or copy.
AppDialog {
    id: dialog

    objectName: "supportDialog"
    title: "Contact support"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    ColumnLayout {
        width: parent.width
        spacing: 10

        Label {
            text: "Call us on:"
            color: AppTheme.light.text
            Layout.fillWidth: true
        }
        TextEdit {
            objectName: "supportNumber"
            text: Support.phone
            readOnly: true
            selectByMouse: true
            color: AppTheme.light.primary
            selectionColor: AppTheme.light.primary
            selectedTextColor: AppTheme.light.onPrimary
            font.family: AppTheme.light.fontFamily
            font.pixelSize: Math.round(24 * AppTheme.light.textScale)
            font.bold: true
            Layout.fillWidth: true
        }
        Label {
            text: "Copy the number and dial it from your phone."
            color: AppTheme.light.textSecondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }

    buttons: [
        AppTextButton {
            implicitHeight: 44 // level with the filled action
            objectName: "copyNumberButton"
            text: "Copy number"
            onClicked: {
                Support.copyNumber()
                dialog.close()
                AppNotices.show("Number copied", 4000)
            }
        },
        DialogButton {
            text: "Close"
            onClicked: dialog.close()
        }
    ]
}
