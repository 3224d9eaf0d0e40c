import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/marketer/portal": the door to the marketer programme, with a "Log in" and a "Register" tab. Both
// end on the dashboard, which replaces this screen.
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader { title: "Marketer portal"; showBack: true }

    MarketerPortalBackend {
        id: backend
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            objectName: "intro"
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            spacing: 6
            Label {
                text: "Earn with TUVEK"
                color: AppTheme.light.text
                font.pixelSize: AppTheme.light.headlineSize
                font.bold: true
                Layout.fillWidth: true
            }
            Label {
                text: "Refer students to TUVEK JAMB AI and earn commission on every signup. Log in if you are already a marketer, or register to get started."
                color: AppTheme.light.textSecondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }

        TabBar {
            id: tabs
            objectName: "portalTabs"
            Layout.fillWidth: true
            Layout.topMargin: 12
            currentIndex: backend.tab
            onCurrentIndexChanged: backend.tab = currentIndex
            background: Rectangle {
                color: "transparent"
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: AppTheme.light.border
                }
            }
            Repeater {
                model: ["Log in", "Register"]
                TabButton {
                    id: tabButton
                    required property string modelData
                    required property int index
                    objectName: index === 0 ? "loginTab" : "registerTab"
                    onClicked: backend.tab = index
                    text: modelData
                    contentItem: Label {
                        text: tabButton.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.weight: Font.DemiBold
                        color: tabButton.checked ? AppTheme.light.primary : AppTheme.light.textSecondary
                    }
                    background: Rectangle {
                        implicitHeight: 48
                        color: "transparent"
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 3
                            visible: tabButton.checked
                            color: AppTheme.light.primary
                        }
                        FocusRing {}
                    }
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            MarketerLoginForm {
                portal: backend
                onForgotPassword: forgotPassword.open()
            }
            MarketerRegisterForm {
                portal: backend
            }
        }
    }

    MarketerForgotPasswordDialog {
        id: forgotPassword
        onContactRequested: Support.callSupport(screen)
    }

    Component.onCompleted: backend.start()
}
