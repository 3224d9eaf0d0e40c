import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The portal's "Log in" tab.
Flickable {
    id: form

    required property MarketerPortalBackend portal
    signal forgotPassword()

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
            text: "Use the phone number and password you set when you registered as a marketer."
            color: AppTheme.light.textSecondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        AuthField {
            id: phoneField
            objectName: "loginPhoneField"
            label: "Phone number"
            hint: "08012345678"
            icon: "phone"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            Layout.topMargin: 20
            text: form.portal.loginPhone
            onTextChanged: form.portal.loginPhone = text
            onAccepted: passwordField.focusField()
        }

        AuthField {
            id: passwordField
            objectName: "loginPasswordField"
            label: "Password"
            icon: "lock"
            password: true
            showEye: true
            obscured: form.portal.hideLoginPassword
            Layout.topMargin: 16
            text: form.portal.loginPassword
            onTextChanged: form.portal.loginPassword = text
            onEyeClicked: form.portal.hideLoginPassword = !form.portal.hideLoginPassword
            onAccepted: form.portal.submitLogin()
        }

        Label {
            id: errorLine
            objectName: "loginErrorText"
            visible: form.portal.loginError !== ""
            text: form.portal.loginError
            color: AppTheme.light.error
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.topMargin: 14
        }

        AppFilledButton {
            objectName: "loginButton"
            text: "Log in"
            font.bold: true
            busy: form.portal.busy
            Layout.fillWidth: true
            Layout.topMargin: 24
            onClicked: form.portal.submitLogin()
        }

        AppTextButton {
            objectName: "forgotPasswordButton"
            text: "Forgot password?"
            enabled: !form.portal.busy
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            onClicked: form.forgotPassword()
        }
    }

    // A new error scrolls into view with the 96 px under it, where the "Log in" button sits (below
    // the fold on small windows).
    Connections {
        target: form.portal
        function onLoginErrorChanged() {
            if (form.portal.loginError === "")
                return
            Qt.callLater(function () { FocusInView.scrollIntoView(errorLine, 0, 96) })
        }
    }
}
