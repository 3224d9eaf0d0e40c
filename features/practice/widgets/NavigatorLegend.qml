import QtQuick
import QtQuick.Controls
import Tuvek

// What the navigator's cells mean.
Flow {
    spacing: 12
    Repeater {
        model: [{ fill: AppTheme.light.primary, ring: AppTheme.light.primary, width: 1, label: "Answered" },
                { fill: "white", ring: "#D1D5DB", width: 1, label: "Not answered" },
                { fill: "white", ring: PracticeLook.text, width: 3, label: "Current" }]
        Row {
            spacing: 6
            Rectangle {
                width: 14; height: 14; radius: 4
                color: modelData.fill
                border.color: modelData.ring
                border.width: modelData.width
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: modelData.label
                color: "#6B7280"
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
