import QtQuick
import QtQuick.Controls
import Tuvek

// Whether the answers are safe: "Saving…", "All answers saved" or "N answers waiting to send".
Row {
    id: indicator

    property SaveStatus status

    objectName: "saveIndicator"
    readonly property string text: status ? status.text : ""
    spacing: 4

    MaterialIcon {
        anchors.verticalCenter: parent.verticalCenter
        size: 15
        name: !indicator.status ? "" : indicator.status.kind === SaveStatus.Saving ? "sync"
              : indicator.status.kind === SaveStatus.Waiting ? "cloud_upload" : "cloud_done"
        color: indicator.status && indicator.status.kind === SaveStatus.Waiting ? "#B45309" : "#15803D"
    }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        text: indicator.text
        font.pixelSize: 12
        color: indicator.status && indicator.status.kind === SaveStatus.Waiting ? "#B45309" : "#4B5563"
    }
}
