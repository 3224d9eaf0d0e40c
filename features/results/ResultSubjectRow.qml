import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// One subject of the finished session: name and counts (or "Not attempted"), the score when attempted.
AppCard {
    id: rowCard

    property var row: ({})

    objectName: "subjectRow_" + (row.subject || "")
    padding: 14

    contentItem: RowLayout {
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: rowCard.row.subject || ""
                font.weight: Font.DemiBold
                color: AppTheme.light.text
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "subjectDetail"
                text: rowCard.row.detail || ""
                font.pixelSize: AppTheme.light.smallSize
                color: AppTheme.light.textSecondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        Label {
            objectName: "subjectScore"
            visible: rowCard.row.attempted === true
            text: rowCard.row.scoreText || ""
            font.bold: true
            color: AppTheme.light.text
        }
    }
}
