import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The referral link (selectable), the code when there is one, and "Copy link".
Rectangle {
    id: card

    property string link
    property string code
    signal copyRequested()

    objectName: "referralCard"
    implicitHeight: cardColumn.implicitHeight + 32
    radius: 12
    color: AppTheme.light.surface
    border.width: 1
    border.color: AppTheme.light.border

    ColumnLayout {
        id: cardColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 16
        spacing: 6
        Label {
            text: "Your referral link"
            color: AppTheme.light.textSecondary
            font.pixelSize: AppTheme.light.smallSize
        }
        TextEdit {
            objectName: "referralLink"
            text: card.link
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            color: AppTheme.light.primary
            font.family: AppTheme.light.fontFamily
            font.pixelSize: AppTheme.light.bodySize
            font.weight: Font.DemiBold
            Layout.fillWidth: true
        }
        Label {
            objectName: "referralCode"
            visible: card.code !== ""
            text: "Code: " + card.code
            color: AppTheme.light.textSecondary
            font.pixelSize: AppTheme.light.smallSize
        }
        AppOutlinedButton {
            id: copyButton
            objectName: "copyLinkButton"
            text: "Copy link"
            contentItem: Item {
                implicitWidth: copyRow.implicitWidth
                implicitHeight: copyRow.implicitHeight
                Row {
                    id: copyRow
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon {
                        name: "content_copy"
                        size: 18
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        text: copyButton.text
                        font: copyButton.font
                        color: AppTheme.light.primary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Layout.fillWidth: true
            Layout.topMargin: 6
            onClicked: card.copyRequested()
        }
    }
}
