import QtQuick
import QtQuick.Layouts
import Tuvek

// The countdown of the timed mode: icon, time with equal-width digits, and a bar filled to the share of
// time left. Primary above ten minutes, orange up to ten, red in the last minute.
Rectangle {
    id: bar

    property int remaining
    property int total: 7200
    readonly property color tone: PracticeLook.timerColor(remaining)
    readonly property string formatted: PracticeLook.formatRemaining(remaining)

    // Named for screen readers with the time shown, to the second (a reader speaks it when asked, not
    // at every tick; the page announces the time only at the warnings).
    Accessible.role: Accessible.StaticText
    Accessible.name: "Time left: " + PracticeLook.timeLeftText(remaining)
    implicitHeight: 44
    radius: 12
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.08)

    FontMetrics {
        id: digits
        readonly property real cell: {
            let w = 0
            for (let d = 0; d < 10; ++d)
                w = Math.max(w, advanceWidth(String(d)))
            return Math.ceil(w)
        }
        font.family: AppTheme.light.fontFamily
        font.pixelSize: 17
        font.bold: true
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 14
        spacing: 8

        MaterialIcon {
            name: "timer"
            color: bar.tone
            size: 20
        }

        // Each character in a cell of the widest digit's width, so the text never jitters.
        Row {
            objectName: "timerText"
            readonly property string text: bar.formatted
            Repeater {
                model: bar.formatted.length
                Item {
                    readonly property string ch: bar.formatted.charAt(index)
                    width: ch === ":" ? digits.advanceWidth(":") : digits.cell
                    height: digits.height
                    Text {
                        anchors.centerIn: parent
                        text: parent.ch
                        font: digits.font
                        color: bar.tone
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 6
            implicitHeight: 6
            radius: 3
            color: Qt.rgba(bar.tone.r, bar.tone.g, bar.tone.b, 0.15)
            Rectangle {
                objectName: "timerFill"
                width: parent.width * PracticeLook.timerFraction(bar.remaining, bar.total)
                height: parent.height
                radius: 3
                color: bar.tone
            }
        }
    }
}
