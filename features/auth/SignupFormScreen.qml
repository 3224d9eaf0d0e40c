import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/signup": a new candidate's details, password and four subjects. On success the account is active,
// a confirmation is shown and the home screen replaces the stack.
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: PlainTopBar { title: "Create Account" }

    SignupBackend {
        id: backend
        onNotice: text => AppNotices.show(text, 4000)
        onRegistered: confirmation.open()
    }

    component SectionHeading: Label {
        color: AppTheme.light.text
        font.pixelSize: AppTheme.light.titleSize
        font.bold: true
        Layout.fillWidth: true
    }

    Flickable {
        id: flick
        objectName: "signupFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: (parent.width - width) / 2
            y: 8
            width: Math.min(parent.width - 48, AppTheme.light.readableWidth)
            spacing: 16

            SectionHeading { text: "Your details" }

            AuthField {
                id: nameField
                objectName: "fullNameField"
                label: "Full name"
                icon: "person"
                onTextChanged: backend.fullName = text
                onAccepted: phoneField.focusField()
            }
            AuthField {
                id: phoneField
                objectName: "phoneField"
                label: "Phone number"
                hint: "08012345678"
                icon: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                onTextChanged: backend.phone = text
                onAccepted: yearField.focusField()
            }
            AuthField {
                id: yearField
                objectName: "examYearField"
                label: "Exam year"
                hint: "2026"
                icon: "calendar_today"
                text: "2026"
                inputMethodHints: Qt.ImhDigitsOnly
                onTextChanged: backend.examYear = text
                onAccepted: passwordField.focusField()
            }
            AuthField {
                id: passwordField
                objectName: "passwordField"
                label: "Password"
                helper: "At least 6 characters. You will use it to log in."
                icon: "lock"
                password: true
                showEye: true
                obscured: backend.obscured
                onTextChanged: backend.password = text
                onEyeClicked: backend.toggleObscured()
                onAccepted: confirmField.focusField()
            }
            AuthField {
                id: confirmField
                objectName: "confirmPasswordField"
                label: "Confirm password"
                icon: "lock"
                password: true
                obscured: backend.obscured
                onTextChanged: backend.confirmPassword = text
                onAccepted: field.focus = false
            }

            SectionHeading {
                text: "Choose 4 subjects"
                Layout.topMargin: 8
            }
            Label {
                text: "Use of English is compulsory for all JAMB candidates."
                color: AppTheme.light.textSecondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Layout.topMargin: -8
            }
            Label {
                objectName: "subjectCounter"
                text: backend.selectionText
                color: backend.selectionComplete ? AppTheme.light.secondary : AppTheme.light.textSecondary
                font.weight: Font.DemiBold
                Layout.topMargin: -8
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8

                Repeater {
                    model: backend.subjects
                    delegate: SubjectChip {
                        required property string modelData
                        objectName: "chip_" + modelData
                        text: modelData
                        selected: backend.selected.indexOf(modelData) >= 0
                        onClicked: backend.toggleSubject(modelData)
                    }
                }
            }

            Label {
                objectName: "errorText"
                visible: backend.error !== ""
                text: backend.error
                color: AppTheme.light.error
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            AppFilledButton {
                objectName: "activateButton"
                text: "Activate my account"
                busy: backend.submitting
                Layout.topMargin: 4
                onClicked: backend.submit()
            }
        }
    }

    AppDialog {
        id: confirmation
        objectName: "registrationDialog"
        title: "✅ Registration Successful"
        closePolicy: Popup.CloseOnEscape
        onClosed: backend.confirmationClosed()

        // The text in a column: as the dialog's content itself, the wrapping label made the dialog's
        // height depend on itself when the page was built in a large text size (a binding loop).
        ColumnLayout {
            width: parent.width
            Label {
                text: "Your account is now active.\n\nWelcome to TUVEK JAMB AI! Allow notifications when asked so you receive important messages from us. You can always read them later under Messages."
                wrapMode: Text.WordWrap
                color: AppTheme.light.text
                Layout.fillWidth: true
            }
        }

        buttons: DialogButton {
            text: "Continue"
            onClicked: confirmation.close()
        }
    }

    // Shows the error line and the button in view after a failed check (the tour uses it too).
    function revealError() {
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
    }
    Connections {
        target: backend
        function onErrorChanged() {
            if (backend.error !== "")
                Qt.callLater(screen.revealError)
        }
    }

    Component.onCompleted: nameField.focusField()
}
