import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// A labelled input of the account screens: the label above, a leading icon, an optional eye button
// that shows or hides a password, and an optional helper line below.
ColumnLayout {
    id: root

    property string label
    property string hint
    property string icon
    property string helper
    property bool password: false
    property bool obscured: true
    property bool showEye: false
    property alias text: field.text
    property alias field: field
    property alias inputMethodHints: field.inputMethodHints

    signal accepted()
    signal eyeClicked()

    function focusField() { field.forceActiveFocus() }

    spacing: 6
    Layout.fillWidth: true

    Label {
        text: root.label
        color: AppTheme.light.textSecondary
        font.family: AppTheme.light.fontFamily
        font.pixelSize: Math.round(13 * AppTheme.light.textScale)
        font.weight: Font.Medium
    }

    AppTextField {
        id: field
        Layout.fillWidth: true
        placeholderText: root.hint
        leftPadding: root.icon !== "" ? 48 : 16
        rightPadding: root.showEye ? 52 : 16
        echoMode: root.password && root.obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        accessibleName: root.label
        onAccepted: root.accepted()

        MaterialIcon {
            visible: root.icon !== ""
            name: root.icon
            size: 20
            color: field.activeFocus ? AppTheme.light.primary : AppTheme.light.textSecondary
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }

        AbstractButton {
            id: eye
            objectName: root.showEye ? "eyeButton" : ""
            visible: root.showEye
            implicitWidth: 40
            implicitHeight: 40
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            // A Tab stop after the field (a click leaves the focus in the field).
            focusPolicy: Qt.TabFocus
            Accessible.name: root.obscured ? "Show password" : "Hide password"
            onClicked: root.eyeClicked()
            contentItem: MaterialIcon {
                name: root.obscured ? "visibility" : "visibility_off"
                size: 20
                color: AppTheme.light.textSecondary
            }
            background: Rectangle {
                radius: 20
                color: eye.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                FocusRing {}
            }
        }
    }

    Label {
        visible: root.helper !== ""
        text: root.helper
        color: AppTheme.light.textSecondary
        font.family: AppTheme.light.fontFamily
        font.pixelSize: AppTheme.light.smallSize
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
