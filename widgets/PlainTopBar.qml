import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The plain app bar: transparent and flat, a back button when there is a screen to go back to, and
// an optional left-aligned title in the main text colour.
Item {
    id: bar

    property string title

    implicitHeight: AppTheme.light.headerHeight
    implicitWidth: 320

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: backButton.visible ? 4 : 20
        anchors.rightMargin: 16
        spacing: 4

        BackButton {
            id: backButton
            visible: AppRouter.canGoBack
        }

        Label {
            text: bar.title
            visible: text !== ""
            color: AppTheme.light.text
            font.family: AppTheme.light.fontFamily
            font.pixelSize: AppTheme.light.titleSize + 2
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        Item {
            Layout.fillWidth: true
            visible: bar.title === ""
        }
    }
}
