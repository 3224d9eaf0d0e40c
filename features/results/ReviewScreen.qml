import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/practice/review": the finished session's missed and unanswered questions with the right answers
// and explanations, fetched once when the page opens.
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "Review"
        showBack: true
    }

    ReviewBackend {
        id: backend
        objectName: "reviewBackend"
    }

    BusyIndicator {
        objectName: "reviewLoading"
        anchors.centerIn: parent
        visible: backend.loading
        running: visible
    }

    ColumnLayout {
        objectName: "reviewError"
        visible: !backend.loading && backend.errorText !== ""
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        FailureText {
            objectName: "reviewErrorText"
            sentence: backend.errorText
            detail: backend.errorDetail
            Layout.fillWidth: true
        }
        AppFilledButton {
            objectName: "tryAgainButton"
            text: "Try again"
            onClicked: backend.load()
        }
        AppTextButton {
            objectName: "errorHomeButton"
            text: "Home"
            Layout.alignment: Qt.AlignHCenter
            onClicked: backend.goHome()
        }
    }

    EmptyState {
        objectName: "nothingToReview"
        visible: backend.empty
        anchors.fill: parent
        icon: "check_circle_outline"
        title: "Nothing to review"
        message: "You answered every attempted question correctly. Well done!"
        actionLabel: "Home"
        action: function () { backend.goHome() }
    }

    ListView {
        id: list
        objectName: "reviewList"
        visible: !backend.loading && backend.errorText === "" && !backend.empty
        anchors.fill: parent
        clip: true
        spacing: 12
        boundsBehavior: Flickable.StopAtBounds
        model: visible ? backend.items : []
        readonly property real columnWidth: Math.min(width - 32, 640)

        header: Item {
            width: list.width
            implicitHeight: banner.implicitHeight + drillButton.implicitHeight + 40
            Rectangle {
                id: banner
                objectName: "reviewBanner"
                x: (list.width - list.columnWidth) / 2
                y: 16
                width: list.columnWidth
                implicitHeight: bannerRow.implicitHeight + 24
                radius: 12
                color: "#DBEAFE"
                RowLayout {
                    id: bannerRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    MaterialIcon { name: "info"; size: 20; color: "#1E40AF" }
                    Label {
                        objectName: "reviewBannerText"
                        text: backend.bannerText
                        color: "#1E40AF"
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
            // A drill of these questions on this computer, offline.
            AppFilledButton {
                id: drillButton
                objectName: "drillButton"
                x: banner.x
                y: banner.y + banner.height + 12
                width: list.columnWidth
                text: "Practise these again"
                busy: backend.startingDrill
                onClicked: backend.startDrill()
            }
        }

        delegate: Item {
            required property var modelData
            required property int index
            width: list.width
            implicitHeight: card.implicitHeight
            ReviewCard {
                id: card
                objectName: "reviewCard_" + index
                x: (list.width - list.columnWidth) / 2
                width: list.columnWidth
                item: modelData
            }
        }

        footer: Item {
            width: list.width
            implicitHeight: 54 + 40
            AppOutlinedButton {
                id: homeButton
                objectName: "homeButton"
                text: "Home"
                x: (list.width - list.columnWidth) / 2
                y: 12
                width: list.columnWidth
                onClicked: backend.goHome()
                contentItem: IconLabel { icon: "home"; label: homeButton.text; tint: AppTheme.light.primary; font: homeButton.font }
            }
        }
    }
}
