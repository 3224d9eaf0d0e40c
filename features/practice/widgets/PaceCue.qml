import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The calm pace cue beside the timer of a timed examination: "On pace", "N questions behind" or "N ahead"
// on a quiet tint (green, amber, blue; black on white with a border in high contrast). It never takes the
// focus. Screen readers hear its category ("Behind pace") only when that changes; the count is its
// description.
Rectangle {
    id: cue

    PaceCueBackend {
        id: pace
    }

    readonly property color tone: pace.category === "behind" ? "#92400E"
                                : pace.category === "ahead" ? "#1E40AF" : "#065F46"
    readonly property bool highContrast: AppTheme.light.highContrast

    objectName: "paceCue"
    visible: pace.shown
    implicitWidth: row.implicitWidth + 20
    implicitHeight: Math.max(32, row.implicitHeight + 10)
    radius: height / 2
    color: highContrast ? AppTheme.light.surface
         : pace.category === "behind" ? "#FEF3C7" : pace.category === "ahead" ? "#DBEAFE" : "#D1FAE5"
    border.width: highContrast ? 2 : 0
    border.color: AppTheme.light.text

    Accessible.role: Accessible.StaticText
    Accessible.name: pace.spokenText
    Accessible.description: pace.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 6
        MaterialIcon {
            name: pace.category === "behind" ? "hourglass_bottom" : pace.category === "ahead" ? "fast_forward" : "speed"
            size: 18
            color: cue.highContrast ? AppTheme.light.text : cue.tone
        }
        Label {
            objectName: "paceText"
            text: pace.text
            color: cue.highContrast ? AppTheme.light.text : cue.tone
            font.pixelSize: Math.round(13 * AppTheme.light.textScale)
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
