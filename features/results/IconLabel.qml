import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// A button's content: a Material icon and the label beside it, centred.
Item {
    id: root

    property string icon
    property string label
    property color tint: AppTheme.light.primary
    property font font

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        spacing: 8
        MaterialIcon { name: root.icon; size: 20; color: root.tint }
        Label {
            text: root.label
            font: root.font
            color: root.tint
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
