import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// One entry of the recent activity: product and "date • nature" on the left, the amount on the right.
Rectangle {
    id: row

    property string product
    property string detail
    property string amount

    objectName: "activityRow"
    implicitHeight: rowLayout.implicitHeight + 28
    radius: 12
    color: AppTheme.light.surface
    border.width: 1
    border.color: AppTheme.light.border

    RowLayout {
        id: rowLayout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 14
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: row.product
                color: AppTheme.light.text
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                visible: row.detail !== ""
                text: row.detail
                color: AppTheme.light.textSecondary
                font.pixelSize: AppTheme.light.smallSize
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Label {
            text: row.amount
            color: AppTheme.light.text
            font.bold: true
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
