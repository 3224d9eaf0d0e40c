import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tuvek

// Seconds per question in session order, as thin bars (Qt Quick Shapes, like the score trend): bars over
// the target pace in amber, the target as a dashed line, and a tick with the subject's name where each
// subject begins. Screen readers get the whole analysis in words.
Item {
    id: chart

    property var seconds: []
    property var subjectStarts: []
    property var orderSubjects: []
    property int target: 40
    property string summary

    readonly property int count: seconds.length
    readonly property real axisWidth: 34
    // The scale: the slowest question, but never less than twice the target, rounded up to 30 s.
    readonly property int scaleTop: {
        let m = target * 2
        for (let i = 0; i < count; ++i)
            m = Math.max(m, seconds[i])
        return Math.ceil(m / 30) * 30
    }

    implicitHeight: 150
    Accessible.role: Accessible.Chart
    Accessible.name: "Seconds per question. " + summary

    function yAt(v, h) { return h - Math.max(0, Math.min(1, v / scaleTop)) * h }
    function xAt(i, w) { return count <= 0 ? 0 : (i + 0.5) * w / count }
    function bars(w, h, over) {
        let paths = []
        for (let i = 0; i < count; ++i) {
            if (seconds[i] <= 0 || (seconds[i] > target) !== over)
                continue
            paths.push([Qt.point(xAt(i, w), h), Qt.point(xAt(i, w), yAt(seconds[i], h))])
        }
        return paths
    }

    Item {
        id: frame
        anchors.fill: parent
        anchors.bottomMargin: 18
        Accessible.ignored: true

        Label {
            x: 0
            y: -height / 2 + 4
            width: chart.axisWidth - 6
            horizontalAlignment: Text.AlignRight
            text: chart.scaleTop + " s"
            font.pixelSize: Math.round(10 * AppTheme.light.textScale)
            color: AppTheme.light.textMuted
        }
        Rectangle {
            x: chart.axisWidth
            y: plot.y + plot.height
            width: plot.width
            height: 1
            color: AppTheme.light.border
        }

        Item {
            id: plot
            x: chart.axisWidth
            y: 4
            width: frame.width - chart.axisWidth
            height: frame.height - 4
            readonly property real barWidth: Math.max(1, Math.min(10, width / Math.max(1, chart.count) * 0.7))

            Repeater {
                model: chart.subjectStarts
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    visible: index > 0
                    x: Math.round(modelData * plot.width / Math.max(1, chart.count))
                    width: 1
                    height: plot.height
                    color: AppTheme.light.border
                }
            }
            Shape {
                objectName: "secondsBars"
                anchors.fill: parent
                ShapePath {
                    strokeColor: AppTheme.light.primary
                    strokeWidth: plot.barWidth
                    capStyle: ShapePath.FlatCap
                    fillColor: "transparent"
                    PathMultiline { paths: chart.bars(plot.width, plot.height, false) }
                }
            }
            Shape {
                objectName: "slowBars"
                anchors.fill: parent
                ShapePath {
                    strokeColor: AppTheme.light.highContrast ? AppTheme.light.text : "#D97706"
                    strokeWidth: plot.barWidth
                    capStyle: ShapePath.FlatCap
                    fillColor: "transparent"
                    PathMultiline { paths: chart.bars(plot.width, plot.height, true) }
                }
            }
            Shape {
                objectName: "targetLine"
                anchors.fill: parent
                ShapePath {
                    strokeColor: AppTheme.light.secondaryDark
                    strokeWidth: 1.5
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [4, 3]
                    fillColor: "transparent"
                    PathPolyline {
                        path: [Qt.point(0, chart.yAt(chart.target, plot.height)),
                               Qt.point(plot.width, chart.yAt(chart.target, plot.height))]
                    }
                }
            }
            Label {
                x: plot.width - width
                y: chart.yAt(chart.target, plot.height) - height - 1
                leftPadding: 3
                rightPadding: 3
                text: "target " + chart.target + " s"
                font.pixelSize: Math.round(10 * AppTheme.light.textScale)
                color: AppTheme.light.secondaryDark
                background: Rectangle {
                    radius: 3
                    color: AppTheme.light.surface
                    opacity: 0.9
                }
            }
        }
    }

    // Each subject's name under the place it begins.
    Repeater {
        model: chart.subjectStarts
        delegate: Label {
            required property var modelData
            required property int index
            readonly property real startX: chart.axisWidth + modelData * plot.width / Math.max(1, chart.count)
            readonly property real endX: index + 1 < chart.subjectStarts.length
                                         ? chart.axisWidth + chart.subjectStarts[index + 1] * plot.width / Math.max(1, chart.count)
                                         : chart.width
            x: startX + 2
            y: chart.height - height
            width: Math.max(0, endX - startX - 4)
            elide: Text.ElideRight
            text: chart.orderSubjects[index] || ""
            font.pixelSize: Math.round(10 * AppTheme.light.textScale)
            color: AppTheme.light.textMuted
        }
    }
}
