import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The common header: optional leading element or back button, the xs logo, the title and actions.
// The back button appears only when `showBack` is set, no `leading` is given and the router has a
// screen to go back to.
Rectangle {
    id: header

    property string title
    property bool showBack: false
    property Item leading: null
    property alias actions: actionRow.data
    readonly property bool backButtonShown: leading === null && showBack && AppRouter.canGoBack

    implicitHeight: AppTheme.light.headerHeight
    implicitWidth: 320
    color: "transparent"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: header.leading || header.backButtonShown ? 4 : 16
        anchors.rightMargin: 8
        spacing: 0

        Item {
            id: leadingSlot
            visible: header.leading !== null
            implicitWidth: header.leading ? header.leading.implicitWidth : 0
            implicitHeight: header.leading ? header.leading.implicitHeight : 0
            Layout.alignment: Qt.AlignVCenter
            Layout.rightMargin: 4
            data: header.leading ? [header.leading] : []
        }

        BackButton {
            visible: header.backButtonShown
            iconName: "arrow_back_ios_new"
            iconSize: 20
            Layout.rightMargin: 4
        }

        BrandLogo {
            size: LogoSize.Xs
            Layout.alignment: Qt.AlignVCenter
        }

        Label {
            text: header.title
            color: AppTheme.light.text
            font.family: AppTheme.light.fontFamily
            font.pixelSize: AppTheme.light.titleSize
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.leftMargin: 10
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }

        Row {
            id: actionRow
            spacing: 4
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
