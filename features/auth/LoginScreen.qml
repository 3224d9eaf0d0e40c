import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/login": sign in with phone number and password. `message` (optional) is shown above the form, for
// example after a forced logout.
Page {
    id: screen
    // Its name for screen readers (the page shows no header title).
    title: "Log in"

    property string message

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: PlainTopBar {}

    LoginBackend {
        id: backend
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: (parent.width - width) / 2
            y: 8
            width: Math.min(parent.width - 48, AppTheme.light.readableWidth)
            spacing: 0

            Label {
                text: "Welcome back"
                color: AppTheme.light.text
                font.pixelSize: AppTheme.light.headlineSize + 2
                font.bold: true
                Layout.fillWidth: true
            }
            Label {
                text: "Log in with your phone number and password."
                color: AppTheme.light.textSecondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Layout.topMargin: 6
            }

            Rectangle {
                objectName: "messageNotice"
                visible: screen.message !== ""
                Layout.fillWidth: true
                Layout.topMargin: 20
                implicitHeight: noticeRow.implicitHeight + 28
                radius: 12
                color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.25)

                RowLayout {
                    id: noticeRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 10

                    MaterialIcon {
                        name: "info_outline"
                        size: 20
                        Layout.alignment: Qt.AlignTop
                    }
                    Label {
                        objectName: "messageText"
                        text: screen.message
                        color: AppTheme.light.text
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }

            AuthField {
                id: phoneField
                objectName: "phoneField"
                label: "Phone number"
                hint: "08012345678"
                icon: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                Layout.topMargin: 24
                onTextChanged: backend.phone = text
                onAccepted: passwordField.focusField()
            }

            AuthField {
                id: passwordField
                objectName: "passwordField"
                label: "Password"
                icon: "lock"
                password: true
                showEye: true
                obscured: backend.obscured
                Layout.topMargin: 16
                onTextChanged: backend.password = text
                onEyeClicked: backend.toggleObscured()
                onAccepted: backend.submit()
            }

            Label {
                objectName: "errorText"
                visible: backend.error !== ""
                text: backend.error
                color: AppTheme.light.error
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Layout.topMargin: 14
            }

            AppFilledButton {
                objectName: "loginButton"
                text: "Log in"
                busy: backend.submitting
                Layout.topMargin: 24
                onClicked: backend.submit()
            }

            AppTextButton {
                objectName: "forgotPasswordButton"
                text: "Forgot password?"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                onClicked: forgotPassword.open()
            }

            AppTextButton {
                objectName: "createAccountButton"
                text: "New here? Create account"
                Layout.alignment: Qt.AlignHCenter
                onClicked: AppRouter.pushFromQml("/signup")
            }
        }
    }

    ForgotPasswordDialog {
        id: forgotPassword
        onContactRequested: Support.callSupport(screen)
    }

    Component.onCompleted: phoneField.focusField()
}
