import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/welcome": the product and the ways in for everyone not signed in: a guest demo, an account, the
// log-in, the guest information and the marketer portal. The eight stages enter one after another.
Page {
    id: screen
    // Its name for screen readers (the page shows no header title).
    title: "Welcome"

    property real entrance: 0

    // Stage i runs from i × 0.08 to min(i × 0.08 + 0.42, 1) of the entrance, easing out (cubic).
    function stage(i) {
        const start = i * 0.08
        const end = Math.min(start + 0.42, 1)
        const t = Math.max(0, Math.min(1, (entrance - start) / (end - start)))
        return 1 - Math.pow(1 - t, 3)
    }

    NumberAnimation on entrance {
        from: 0
        to: 1
        duration: 1500
    }

    WelcomeBackend {
        id: backend
        active: screen.StackView.status === StackView.Active || screen.StackView.status === StackView.Activating
    }

    // One stage of the entrance: `shown` runs from 0 to 1 (screen.stage(i)).
    component Stage: Item {
        id: stageItem
        property real shown: 1
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        opacity: shown
        transform: Translate { y: (1 - stageItem.shown) * 0.14 * stageItem.height }
    }

    component Chip: Rectangle {
        property string text
        implicitWidth: chipLabel.implicitWidth + 18
        implicitHeight: 30
        radius: 15
        color: Qt.rgba(1, 1, 1, 0.14)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.25)
        Label {
            id: chipLabel
            anchors.centerIn: parent
            text: parent.text
            color: "white"
            font.pixelSize: AppTheme.light.smallSize
            font.weight: Font.Medium
        }
    }

    // A link on the backdrop; at most `widest` wide, its text wrapping (large text sizes).
    component WhiteTextButton: AbstractButton {
        id: link
        property string iconName
        property real widest: Infinity
        implicitHeight: Math.max(40, linkRow.implicitHeight + 12)
        implicitWidth: Math.min(linkRow.implicitWidth + 24, widest)
        hoverEnabled: true
        Accessible.name: text
        background: Rectangle {
            FocusRing { border.color: "white" } // on the brand backdrop
            radius: 8
            color: link.pressed ? Qt.rgba(1, 1, 1, 0.16) : link.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        }
        contentItem: Item {
            Row {
                id: linkRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon {
                    id: linkIcon
                    visible: link.iconName !== ""
                    name: link.iconName
                    size: 18
                    color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    // Beside the icon, within the link's padding.
                    width: Math.min(implicitWidth, link.widest - 24 - (linkIcon.visible ? linkIcon.width + linkRow.spacing : 0))
                    text: link.text
                    color: "white"
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    background: SplashBackdrop {
        // Faint circles, for decoration only.
        Rectangle {
            x: parent.width - width * 0.6
            y: -height * 0.3
            width: 320; height: 320; radius: 160
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        Rectangle {
            x: -width * 0.45
            y: parent.height * 0.38
            width: 260; height: 260; radius: 130
            color: Qt.rgba(1, 1, 1, 0.05)
        }
        Rectangle {
            x: parent.width * 0.55
            y: parent.height - height * 0.55
            width: 380; height: 380; radius: 190
            color: Qt.rgba(1, 1, 1, 0.05)
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 48, 440)
            x: (flick.width - width) / 2
            y: 24
            height: flick.contentHeight - 48
            spacing: 0

            Item { Layout.fillHeight: true; Layout.preferredHeight: 2; Layout.minimumHeight: 8 }

            Stage {
                shown: screen.stage(0)
                Layout.alignment: Qt.AlignHCenter
                Rectangle {
                    width: 168; height: 168; radius: 40
                    color: Qt.rgba(1, 1, 1, 0.16)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                    Rectangle {
                        anchors.centerIn: parent
                        width: 144; height: 144; radius: 32
                        color: "white"
                        BrandLogo {
                            anchors.centerIn: parent
                            size: LogoSize.Xl
                        }
                    }
                }
            }
            Stage {
                shown: screen.stage(1)
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                Label {
                    text: "TUVEK JAMB AI"
                    color: "white"
                    font.pixelSize: Math.round(30 * AppTheme.light.textScale)
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 1
                }
            }
            Stage {
                shown: screen.stage(2)
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                Label {
                    text: "Practice Smart. Score Higher."
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.pixelSize: Math.round(16 * AppTheme.light.textScale)
                }
            }
            Stage {
                shown: screen.stage(3)
                Layout.fillWidth: true
                Layout.topMargin: 20
                Flow {
                    // One centred row when the chips fit, centred rows of the block otherwise.
                    readonly property real chipsWidth: c1.implicitWidth + c2.implicitWidth + c3.implicitWidth + 2 * spacing
                    width: Math.min(column.width, chipsWidth)
                    x: (column.width - width) / 2
                    spacing: 6
                    Chip { id: c1; text: "Real past questions" }
                    Chip { id: c2; text: "3 practice modes" }
                    Chip { id: c3; text: "Performance analytics" }
                }
            }

            Item { Layout.fillHeight: true; Layout.preferredHeight: 3; Layout.minimumHeight: 24 }

            Stage {
                shown: screen.stage(4)
                Layout.fillWidth: true
                ColumnLayout {
                    width: column.width
                    spacing: 8
                    Button {
                        id: demoButton
                        objectName: "demoButton"
                        text: "Try a Free Demo"
                        Layout.fillWidth: true
                        implicitHeight: AppTheme.light.buttonHeight
                        enabled: !backend.busy
                        onClicked: demoSheet.open()
                        background: Rectangle {
                            FocusRing { border.color: "white" } // on the brand backdrop
                            radius: AppTheme.light.buttonRadius
                            color: demoButton.down ? Qt.darker("white", 1.06) : "white"
                        }
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 8
                                visible: !backend.busy
                                MaterialIcon { name: "play_arrow"; anchors.verticalCenter: parent.verticalCenter }
                                Label {
                                    text: demoButton.text
                                    color: AppTheme.light.primary
                                    font.pixelSize: Math.round(15 * AppTheme.light.textScale)
                                    font.weight: Font.DemiBold
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                            BusyIndicator {
                                anchors.centerIn: parent
                                visible: backend.busy
                                running: visible
                                width: 24; height: 24
                            }
                        }
                    }
                    Label {
                        text: "No account needed to try it"
                        color: Qt.rgba(1, 1, 1, 0.75)
                        font.pixelSize: AppTheme.light.smallSize
                        Layout.alignment: Qt.AlignHCenter
                    }
                }
            }
            Stage {
                shown: screen.stage(5)
                Layout.fillWidth: true
                Layout.topMargin: 16
                RowLayout {
                    width: column.width
                    spacing: 12
                    Repeater {
                        model: [{ name: "createAccountButton", text: "Create account", path: "/signup" },
                                { name: "loginButton", text: "Log in", path: "/login" }]
                        Button {
                            id: way
                            objectName: modelData.name
                            text: modelData.text
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 50
                            onClicked: AppRouter.pushFromQml(modelData.path)
                            background: Rectangle {
                                FocusRing { border.color: "white" } // on the brand backdrop
                                radius: AppTheme.light.buttonRadius
                                color: way.down ? Qt.rgba(1, 1, 1, 0.18) : "transparent"
                                border.width: 1.4
                                border.color: Qt.rgba(1, 1, 1, 0.7)
                            }
                            contentItem: Label {
                                text: way.text
                                color: "white"
                                font.pixelSize: Math.round(15 * AppTheme.light.textScale)
                                font.weight: Font.DemiBold
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
            }
            Stage {
                shown: screen.stage(6)
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                Column {
                    spacing: 0
                    WhiteTextButton {
                        objectName: "learnMoreButton"
                        widest: column.width
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Learn more about TUVEK JAMB AI"
                        onClicked: AppRouter.pushFromQml("/guest-info")
                    }
                    WhiteTextButton {
                        objectName: "marketerButton"
                        widest: column.width
                        anchors.horizontalCenter: parent.horizontalCenter
                        iconName: "trending_up"
                        text: "Marketer? Open dashboard or register"
                        onClicked: AppRouter.pushFromQml("/marketer/portal")
                    }
                }
            }
            Stage {
                shown: screen.stage(7)
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                Label {
                    objectName: "supportLine"
                    text: "Support: " + Support.phone
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font.pixelSize: AppTheme.light.smallSize
                }
            }
        }
    }

    DemoModeSheet {
        id: demoSheet
        onChosen: function (mode) { backend.startDemo(mode) }
    }
}
