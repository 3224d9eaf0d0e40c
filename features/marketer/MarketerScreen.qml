import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/marketer": the marketer's dashboard: balance, earnings, sales, the referral link and recent activity.
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "Marketer dashboard"
        showBack: true
        actions: [
            AppTextButton {
                objectName: "logoutButton"
                visible: backend.status !== MarketerDashboardBackend.Loading
                         && backend.status !== MarketerDashboardBackend.SignedOut
                text: "Log out"
                onClicked: backend.logout()
            }
        ]
    }

    MarketerDashboardBackend {
        id: backend
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: backend.status === MarketerDashboardBackend.Loading
        running: visible
    }

    FailureText {
        objectName: "errorText"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: backend.status === MarketerDashboardBackend.Failed
        sentence: backend.errorText
        detail: backend.errorDetail
    }

    EmptyState {
        objectName: "notMarketerState"
        anchors.fill: parent
        visible: backend.status === MarketerDashboardBackend.NotMarketer
        icon: "trending_up"
        title: "Marketer dashboard"
        message: "This screen is for TUVEK marketers. Contact support if you believe you should have access."
    }

    // No marketer session here: the portal's log-in, in place.
    ColumnLayout {
        objectName: "signedOutView"
        anchors.fill: parent
        visible: backend.status === MarketerDashboardBackend.SignedOut
        spacing: 0

        Label {
            text: "Log in to your marketer account"
            color: AppTheme.light.text
            font.pixelSize: AppTheme.light.headlineSize
            font.bold: true
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
        }
        Label {
            objectName: "signedOutNotice"
            visible: backend.notice !== ""
            text: backend.notice
            color: AppTheme.light.error
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 6
        }
        MarketerLoginForm {
            portal: loginBackend
            Layout.fillWidth: true
            Layout.fillHeight: true
            onForgotPassword: forgotPassword.open()
        }
    }

    MarketerPortalBackend {
        id: loginBackend
    }

    MarketerForgotPasswordDialog {
        id: forgotPassword
        onContactRequested: Support.callSupport(screen)
    }

    Flickable {
        id: list
        objectName: "statementList"
        anchors.fill: parent
        visible: backend.status === MarketerDashboardBackend.Loaded
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight + 40, height + 1) // always scrollable, so it can be pulled
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -64) backend.refresh()

        BusyIndicator {
            objectName: "refreshIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            width: 32
            height: 32
            visible: backend.refreshing && backend.status === MarketerDashboardBackend.Loaded
            running: visible
        }

        ColumnLayout {
            id: column
            width: Math.min(list.width - 40, 720)
            x: (list.width - width) / 2
            y: backend.refreshing ? 44 : 16
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "marketerName"
                    text: backend.name
                    color: AppTheme.light.text
                    font.pixelSize: AppTheme.light.headlineSize
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                MarketerNotificationBell {
                    Layout.alignment: Qt.AlignVCenter
                }
            }
            Label {
                objectName: "statusLabel"
                text: backend.statusLabel
                color: AppTheme.light.textSecondary
                Layout.fillWidth: true
                Layout.topMargin: -8
            }

            MarketerReferralCard {
                visible: backend.referralLink !== ""
                link: backend.referralLink
                code: backend.referralCode
                onCopyRequested: backend.copyLink()
                Layout.fillWidth: true
            }

            Rectangle {
                objectName: "balanceCard"
                Layout.fillWidth: true
                implicitHeight: balanceColumn.implicitHeight + 40
                radius: AppTheme.light.cardRadius
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppTheme.light.secondary }
                    GradientStop { position: 1; color: AppTheme.light.secondaryDark }
                }
                ColumnLayout {
                    id: balanceColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 20
                    spacing: 4
                    Label {
                        text: "Balance"
                        color: AppTheme.light.onPrimary
                        opacity: AppTheme.light.highContrast ? 1 : 0.9
                    }
                    Label {
                        objectName: "balanceText"
                        text: backend.balanceText
                        color: AppTheme.light.onPrimary
                        font.pixelSize: Math.round(32 * AppTheme.light.textScale)
                        font.bold: true
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 18
                        Layout.fillWidth: true
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                MarketerStatTile { label: "Total earned"; value: backend.totalEarnedText }
                MarketerStatTile { label: "Total paid"; value: backend.totalPaidText }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                MarketerStatTile { label: "Direct"; value: backend.directText }
                MarketerStatTile { label: "Indirect"; value: backend.indirectText }
            }
            MarketerStatTile {
                objectName: "salesTile"
                label: "Total sales"
                value: backend.salesText
            }

            Label {
                objectName: "recentHeading"
                visible: backend.activity.length > 0
                text: "Recent activity"
                color: AppTheme.light.text
                font.pixelSize: AppTheme.light.titleSize
                font.bold: true
                Layout.topMargin: 8
            }
            Repeater {
                model: backend.activity
                MarketerActivityRow {
                    required property var modelData
                    product: modelData.product
                    detail: modelData.detail
                    amount: modelData.amount
                    Layout.fillWidth: true
                }
            }
        }
    }

    Component.onCompleted: backend.start()
}
