import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The demo mode sheet: slides up from the bottom; a tile closes it with that mode's key (`chosen`).
// Closing it any other way chooses nothing.
Drawer {
    id: sheet

    signal chosen(string mode)

    objectName: "demoSheet"
    edge: Qt.BottomEdge
    parent: Overlay.overlay
    width: parent ? parent.width : 480
    height: Math.min(sheetColumn.implicitHeight + 40, parent ? parent.height - 40 : 600)
    modal: true
    interactive: opened
    font.family: AppTheme.light.fontFamily

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -24
            radius: 24
            color: AppTheme.light.surface
        }
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    ColumnLayout {
        id: sheetColumn
        width: Math.min(sheet.width - 40, 560)
        x: (sheet.width - width) / 2
        y: 12
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 40; implicitHeight: 4; radius: 2
            color: AppTheme.light.border
        }
        Label {
            text: "Choose a demo mode"
            color: AppTheme.light.text
            font.pixelSize: AppTheme.light.titleSize
            font.bold: true
            Layout.topMargin: 8
        }
        Label {
            text: "10 Use of English questions from 2017"
            color: AppTheme.light.textSecondary
            Layout.bottomMargin: 4
        }
        Repeater {
            model: [
                { key: "timed", title: "Timed", subtitle: "Real exam simulation", icon: "timer" },
                { key: "untimed", title: "Untimed — with solutions", subtitle: "Learn as you go, see the working", icon: "lightbulb" },
                { key: "untimed_solution", title: "Untimed — no solutions", subtitle: "Practise at your own pace", icon: "edit_note" }
            ]
            AbstractButton {
                id: tile
                objectName: "demoMode_" + modelData.key
                Layout.fillWidth: true
                implicitHeight: tileRow.implicitHeight + 24
                hoverEnabled: true
                Accessible.name: modelData.title
                onClicked: {
                    sheet.close()
                    sheet.chosen(modelData.key)
                }
                background: Rectangle {
                    FocusRing {}
                    radius: 14
                    color: tile.pressed ? Qt.darker(AppTheme.light.surface, 1.04) : AppTheme.light.surface
                    border.width: 1
                    border.color: AppTheme.light.border
                }
                contentItem: RowLayout {
                    id: tileRow
                    spacing: 14
                    Rectangle {
                        implicitWidth: 42; implicitHeight: 42; radius: 12
                        color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.08)
                        MaterialIcon { anchors.centerIn: parent; name: modelData.icon }
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            text: modelData.title
                            color: AppTheme.light.text
                            font.bold: true
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                        }
                        Label {
                            text: modelData.subtitle
                            color: AppTheme.light.textSecondary
                            font.pixelSize: AppTheme.light.smallSize + 1
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                        }
                    }
                    MaterialIcon { name: "chevron_right"; color: AppTheme.light.textMuted }
                }
                leftPadding: 14
                rightPadding: 10
            }
        }
    }
}
