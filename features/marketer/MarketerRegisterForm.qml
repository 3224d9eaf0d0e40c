import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The portal's "Register" tab.
Flickable {
    id: form

    required property MarketerPortalBackend portal

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        width: Math.min(form.width - 48, 560)
        x: (form.width - width) / 2
        y: 16
        spacing: 0

        Label {
            text: "Choose a phone number and password. You'll use them to log in next time."
            color: AppTheme.light.textSecondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        AuthField {
            objectName: "fullNameField"
            label: "Full name"
            icon: "person"
            Layout.topMargin: 20
            text: form.portal.fullName
            onTextChanged: form.portal.fullName = text
        }

        AuthField {
            objectName: "phoneField"
            label: "Phone number"
            hint: "08012345678"
            icon: "phone"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            Layout.topMargin: 16
            text: form.portal.phone
            onTextChanged: form.portal.phone = text
        }

        AuthField {
            objectName: "passwordField"
            label: "Password"
            helper: "At least 6 characters."
            icon: "lock"
            password: true
            showEye: true
            obscured: form.portal.hideRegisterPasswords
            Layout.topMargin: 16
            text: form.portal.password
            onTextChanged: form.portal.password = text
            onEyeClicked: form.portal.hideRegisterPasswords = !form.portal.hideRegisterPasswords
        }

        AuthField {
            objectName: "confirmPasswordField"
            label: "Confirm password"
            icon: "lock"
            password: true
            obscured: form.portal.hideRegisterPasswords
            Layout.topMargin: 16
            text: form.portal.confirmPassword
            onTextChanged: form.portal.confirmPassword = text
        }

        AuthField {
            objectName: "referrerPhoneField"
            label: "Referrer phone number (optional)"
            helper: "If another marketer referred you, enter their registered phone number. Leave blank otherwise."
            icon: "group"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            Layout.topMargin: 16
            text: form.portal.referrerPhone
            onTextChanged: form.portal.referrerPhone = text
        }

        Rectangle {
            objectName: "statusInfo"
            Layout.fillWidth: true
            Layout.topMargin: 20
            implicitHeight: infoRow.implicitHeight + 24
            radius: 12
            color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)

            RowLayout {
                id: infoRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10
                MaterialIcon {
                    name: "badge"
                    size: 20
                    color: AppTheme.light.primary
                    Layout.alignment: Qt.AlignTop
                }
                Label {
                    text: "Status: Freelance Marketer (FLM). Everyone starts here — your upline is credited as you grow."
                    color: AppTheme.light.text
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }

        Label {
            id: errorLine
            objectName: "registerErrorText"
            visible: form.portal.registerError !== ""
            text: form.portal.registerError
            color: AppTheme.light.error
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.topMargin: 14
        }

        AppFilledButton {
            objectName: "registerButton"
            text: "Register as marketer"
            font.bold: true
            busy: form.portal.busy
            Layout.fillWidth: true
            Layout.topMargin: 24
            onClicked: form.portal.submitRegistration()
        }
    }

    // A new error scrolls into view with the 96 px under it, where the "Register as marketer" button
    // sits (below the fold on small windows).
    Connections {
        target: form.portal
        function onRegisterErrorChanged() {
            if (form.portal.registerError === "")
                return
            Qt.callLater(function () { FocusInView.scrollIntoView(errorLine, 0, 96) })
        }
    }
}
