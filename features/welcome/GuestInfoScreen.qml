import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/guest-info": what the service offers, for visitors who are not signed in, and the ways on: an
// account, the log-in, the marketer portal and the support contacts.
Page {
    id: screen

    readonly property color tint: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: Rectangle {
        implicitHeight: AppTheme.light.headerHeight
        color: AppTheme.light.surface
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 4
            BackButton {
                // Present always; closes the screen only when there is one below.
                enabled: AppRouter.canGoBack
                opacity: enabled ? 1 : 0.4
            }
            Label {
                text: "About TUVEK JAMB AI"
                color: AppTheme.light.text
                font.pixelSize: AppTheme.light.titleSize
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.light.border
        }
    }

    GuestInfoBackend {
        id: backend
    }

    component Section: Label {
        color: AppTheme.light.text
        font.pixelSize: AppTheme.light.titleSize - 1
        font.bold: true
        Layout.fillWidth: true
        Layout.topMargin: 22
        wrapMode: Text.WordWrap
    }
    component Body: Label {
        color: AppTheme.light.textSecondary
        wrapMode: Text.WordWrap
        lineHeight: 1.3
        Layout.fillWidth: true
    }
    component Chip: Rectangle {
        id: chip
        property string text
        property string icon
        implicitWidth: chipRow.implicitWidth + 22
        implicitHeight: 32
        radius: 16
        color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon { visible: chip.icon !== ""; name: chip.icon; size: 16; anchors.verticalCenter: parent.verticalCenter }
            Label {
                text: chip.text
                color: AppTheme.light.primary
                font.pixelSize: AppTheme.light.smallSize + 1
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    component FeatureTile: AppCard {
        id: tile
        property string icon
        property string title
        property string description
        Layout.fillWidth: true
        padding: 14
        RowLayout {
            width: tile.availableWidth
            spacing: 14
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 42; implicitHeight: 42; radius: 12
                color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)
                MaterialIcon { anchors.centerIn: parent; name: tile.icon }
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Label {
                    text: tile.title
                    color: AppTheme.light.text
                    font.bold: true
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                Label {
                    text: tile.description
                    color: AppTheme.light.textSecondary
                    font.pixelSize: AppTheme.light.smallSize + 1
                    wrapMode: Text.WordWrap
                    lineHeight: 1.25
                    Layout.fillWidth: true
                }
            }
        }
    }
    component ContactTile: AbstractButton {
        id: contact
        property string iconName
        property string label
        property string value
        Layout.fillWidth: true
        implicitHeight: 68
        hoverEnabled: true
        Accessible.name: label + " " + value
        leftPadding: 14
        rightPadding: 10
        background: Rectangle {
            FocusRing {}
            radius: AppTheme.light.cardRadius
            color: contact.pressed ? Qt.darker(AppTheme.light.surface, 1.04) : AppTheme.light.surface
            border.width: 1
            border.color: AppTheme.light.border
        }
        contentItem: RowLayout {
            spacing: 14
            Rectangle {
                implicitWidth: 40; implicitHeight: 40; radius: 12
                color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)
                MaterialIcon { anchors.centerIn: parent; name: contact.iconName; size: 22 }
            }
            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true
                Label { text: contact.label; color: AppTheme.light.textSecondary; font.pixelSize: AppTheme.light.smallSize }
                Label { text: contact.value; color: AppTheme.light.text; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
            }
            MaterialIcon { name: "chevron_right"; color: AppTheme.light.textMuted }
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 40, 640)
            x: (parent.width - width) / 2
            y: 20
            spacing: 10

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 120; implicitHeight: 120; radius: 28
                color: AppTheme.light.surface
                border.width: 1
                border.color: AppTheme.light.border
                BrandLogo { anchors.centerIn: parent; size: LogoSize.Lg }
            }
            Label {
                text: "TUVEK JAMB AI"
                color: AppTheme.light.primary
                font.pixelSize: AppTheme.light.headlineSize
                font.weight: Font.ExtraBold
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
            }
            Label {
                text: "Your AI-powered JAMB exam preparation assistant"
                color: AppTheme.light.text
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Body {
                text: "Real JAMB-style questions, instant feedback, and performance tracking."
                horizontalAlignment: Text.AlignHCenter
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Chip { text: "Free demo"; icon: "card_giftcard" }
                Chip { text: "120-min timed mode"; icon: "timer" }
            }

            Section { text: "What you can do" }
            FeatureTile { icon: "timer"; title: "Timed Practice"; description: "120-minute exam simulation with countdown timer. Practice exactly like the real JAMB." }
            FeatureTile { icon: "rate_review"; title: "Untimed Practice — With Solutions"; description: "Learn at your own pace. Instant feedback with detailed explanations after every answer." }
            FeatureTile { icon: "menu_book"; title: "Untimed Practice — No Solutions"; description: "Practice like a real exam. See results only at the end, then review missed questions." }
            FeatureTile { icon: "school"; title: "4 Subjects of Your Choice"; description: "Pick 4 JAMB subjects. Switch between them during practice anytime." }
            FeatureTile { icon: "insights"; title: "Performance Tracking"; description: "Track your scores per subject and overall. View your progress over time." }
            FeatureTile { icon: "folder_open"; title: "Document Repository"; description: "Download study materials, syllabus, and past questions directly in the app." }

            Section { text: "Available subjects" }
            Body { text: "Choose any 4 subjects from the list below. Use of English is compulsory for all JAMB candidates." }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: backend.subjects
                    Chip { text: modelData }
                }
            }

            Section { text: "How to get started" }
            AppCard {
                Layout.fillWidth: true
                RowLayout {
                    width: parent.width
                    spacing: 14
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 32; implicitHeight: 32; radius: 16
                        color: AppTheme.light.primary
                        Label { anchors.centerIn: parent; text: "1"; color: "white"; font.bold: true }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label { text: "Create your account"; color: AppTheme.light.text; font.bold: true; Layout.fillWidth: true }
                        Body { text: "Click the button below and follow the instructions." }
                        AppFilledButton {
                            objectName: "createAccountButton"
                            text: "Create an account in the app"
                            icon.name: "person_add"
                            Layout.topMargin: 6
                            onClicked: AppRouter.pushFromQml("/signup")
                        }
                    }
                }
            }

            Section { text: "Already registered?" }
            AppOutlinedButton {
                objectName: "loginButton"
                text: "Log in to my account"
                onClicked: AppRouter.pushFromQml("/login")
            }

            Section { text: "Earn as a marketer" }
            Body { text: "Refer students to TUVEK JAMB AI and earn commission on every sale. Already a marketer? Open your dashboard. New? Register in a minute — no JAMB AI account needed." }
            AppOutlinedButton {
                objectName: "marketerPortalButton"
                text: "Marketer portal"
                onClicked: AppRouter.pushFromQml("/marketer/portal")
            }

            Section { text: "Support" }
            ContactTile {
                objectName: "callUsTile"
                iconName: "phone"
                label: "Call us"
                value: Support.phone
                onClicked: Support.callSupport(screen)
            }
            ContactTile {
                objectName: "telegramTile"
                iconName: "send"
                label: "Telegram bot"
                value: backend.botHandle
                onClicked: backend.openTelegramBot()
            }
        }
    }
}
