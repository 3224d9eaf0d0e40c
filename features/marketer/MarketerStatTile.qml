import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// One figure of the dashboard: a white box with a thin border, the label small and grey above the value.
Rectangle {
    id: tile

    property string label
    property string value

    Layout.fillWidth: true
    Layout.preferredWidth: 1 // tiles of one row share it equally
    implicitHeight: tileColumn.implicitHeight + 28
    radius: 12
    color: AppTheme.light.surface
    border.width: 1
    border.color: AppTheme.light.border

    ColumnLayout {
        id: tileColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 14
        spacing: 4
        Label {
            text: tile.label
            color: AppTheme.light.textSecondary
            font.pixelSize: AppTheme.light.smallSize
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            objectName: "statValue"
            text: tile.value
            color: AppTheme.light.text
            font.pixelSize: AppTheme.light.titleSize
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            Layout.fillWidth: true
        }
    }
}
