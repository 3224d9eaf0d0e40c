import QtQuick
import QtQuick.Controls
import Tuvek

// Whether the answers are safe: "Saving…", "All answers saved", "N answers waiting to send" or
// "Not saved. Retrying…". A status bar for screen readers, named by its text, so each change is
// announced.
Row {
    id: indicator

    Accessible.role: Accessible.StatusBar
    Accessible.name: text

    property SaveStatus status

    objectName: "saveIndicator"
    readonly property string text: status ? status.text : ""
    readonly property int kind: status ? status.kind : SaveStatus.Saved
    readonly property color tone: kind === SaveStatus.NotSaved ? "#B91C1C"
                                  : kind === SaveStatus.Waiting ? "#B45309" : "#4B5563"
    spacing: 4

    MaterialIcon {
        anchors.verticalCenter: parent.verticalCenter
        size: 15
        name: !indicator.status ? "" : indicator.kind === SaveStatus.Saving ? "sync"
              : indicator.kind === SaveStatus.Waiting ? "cloud_upload"
              : indicator.kind === SaveStatus.NotSaved ? "error" : "cloud_done"
        color: indicator.kind === SaveStatus.Saved || indicator.kind === SaveStatus.Saving ? "#15803D" : indicator.tone
    }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        text: indicator.text
        font.pixelSize: 12
        Accessible.ignored: true
        color: indicator.tone
    }
}
