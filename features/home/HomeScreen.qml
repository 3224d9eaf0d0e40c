import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/home": the signed-in candidate's hub: greeting, the unfinished session's banner, the five action rows
// and the candidate's subjects; the message bell and log-out in the header.
Page {
    id: screen

    readonly property color tint: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        visible: backend.hasUser
        height: visible ? implicitHeight : 0
        title: "Home"
        showBack: false
        actions: [
            NotificationBell {},
            HeaderIconButton {
                objectName: "displaySettingsButton"
                iconName: "format_size"
                label: "Display settings"
                onClicked: displaySettings.open()
            },
            HeaderIconButton {
                objectName: "logoutButton"
                iconName: "logout"
                label: "Log out"
                enabled: !backend.loggingOut
                onClicked: backend.logout()
            }
        ]
    }

    HomeBackend {
        id: backend
    }

    DisplaySettingsDialog {
        id: displaySettings
    }

    // One of the five rows: icon on a tinted square, bold title over a grey subtitle, chevron.
    component BigAction: AbstractButton {
        id: row
        property string iconName
        property string title
        property string subtitle
        Layout.fillWidth: true
        implicitHeight: rowContent.implicitHeight + 28
        hoverEnabled: true
        Accessible.name: title
        background: Rectangle {
            FocusRing {}
            radius: AppTheme.light.cardRadius
            color: row.pressed ? Qt.darker(AppTheme.light.surface, 1.04) : AppTheme.light.surface
            border.width: 1
            border.color: row.hovered ? Qt.darker(AppTheme.light.border, 1.1) : AppTheme.light.border
        }
        contentItem: RowLayout {
            id: rowContent
            spacing: 14
            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 12
                color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: row.iconName
                    size: 24
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: row.title
                    color: AppTheme.light.text
                    font.pixelSize: Math.round(15 * AppTheme.light.textScale)
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    text: row.subtitle
                    color: AppTheme.light.textSecondary
                    font.pixelSize: AppTheme.light.smallSize + 1
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
            MaterialIcon {
                name: "chevron_right"
                color: AppTheme.light.textMuted
            }
        }
        leftPadding: 14
        rightPadding: 10
    }

    BusyIndicator {
        objectName: "signedOutIndicator"
        anchors.centerIn: parent
        visible: !backend.hasUser
        running: visible
    }

    Flickable {
        anchors.fill: parent
        visible: backend.hasUser
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 40, 640)
            x: (parent.width - width) / 2
            y: 8
            spacing: 12

            Label {
                objectName: "greeting"
                text: backend.greeting
                color: AppTheme.light.text
                font.pixelSize: AppTheme.light.headlineSize
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "accountLine"
                text: backend.accountLine
                color: AppTheme.light.textSecondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Layout.topMargin: -8
            }

            Rectangle {
                objectName: "resumeBanner"
                visible: backend.hasSession
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: bannerRow.implicitHeight + 28
                radius: AppTheme.light.cardRadius
                color: screen.tint
                border.width: 1
                border.color: AppTheme.light.primary

                RowLayout {
                    id: bannerRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 12
                    MaterialIcon {
                        name: "pending_actions"
                        size: 26
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        // A freshly built home page shows the banner before the page has given it a width, and
                        // the row may lay itself out first: squeezed to no width, the wrapping detail changed
                        // its height at every pass, the row gave up ("polish loop") and kept a height one line
                        // short, cutting the detail off. It never gets narrower than this (the narrowest
                        // window leaves it more).
                        Layout.minimumWidth: 100
                        Label {
                            text: "Practice in progress"
                            color: AppTheme.light.text
                            font.bold: true
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "resumeDetail"
                            text: backend.sessionDetail
                            color: AppTheme.light.textSecondary
                            font.pixelSize: AppTheme.light.smallSize + 1
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }
                    AppFilledButton {
                        objectName: "resumeButton"
                        text: "Resume"
                        compact: true
                        busy: backend.resuming
                        onClicked: backend.resume()
                    }
                }
            }

            HomeStudyEntries {
                Layout.fillWidth: true
                Layout.topMargin: 4
                active: screen.StackView.status === StackView.Active
                onPracticeClosed: backend.refreshSession()
            }

            BigAction {
                objectName: "startPracticeRow"
                Layout.topMargin: 4
                iconName: "play_arrow"
                title: "Start Practice"
                subtitle: "Timed or untimed, any subject"
                onClicked: backend.openRow("practice")
            }
            BigAction {
                objectName: "documentsRow"
                iconName: "menu_book"
                title: "Documents"
                subtitle: "Syllabus and past questions"
                onClicked: backend.openRow("documents")
            }
            BigAction {
                objectName: "resultsRow"
                iconName: "history"
                title: "Past results"
                subtitle: "Review your practice history"
                onClicked: backend.openRow("results")
            }
            BigAction {
                objectName: "marketerRow"
                iconName: "trending_up"
                title: backend.isMarketer ? "Marketer dashboard" : "Become a marketer"
                subtitle: backend.isMarketer ? "Commission statement, sales and your referral link"
                                             : "Earn commission by referring students"
                onClicked: backend.openRow("marketer")
            }
            BigAction {
                objectName: "aboutRow"
                iconName: "info_outline"
                title: "About"
                subtitle: "Feature list and support contact"
                onClicked: backend.openRow("about")
            }

            Label {
                text: "Your subjects"
                color: AppTheme.light.text
                font.pixelSize: AppTheme.light.titleSize - 2
                font.bold: true
                Layout.topMargin: 12
                Layout.fillWidth: true
            }
            Repeater {
                model: backend.subjects
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    MaterialIcon {
                        name: "check_circle"
                        size: 20
                        color: AppTheme.light.secondary
                    }
                    Label {
                        text: modelData
                        color: AppTheme.light.text
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
