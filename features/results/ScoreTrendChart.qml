import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tuvek

// The trend of the listed sessions' totals out of 400, oldest on the left, with each subject's line on
// demand (a subject's score out of 100 is drawn at the same share of the height). The summary beside it
// says the same in words, for screen readers too.
AppCard {
    id: chart

    property var totals: []
    property var dates: []
    property var subjects: []
    property string summary
    // Subjects whose line is shown.
    property var shown: ({})

    readonly property var lineColours: ["#10B981", "#F59E0B", "#DC2626", "#8B5CF6", "#0EA5E9", "#EC4899"]
    readonly property int count: totals.length

    padding: 16
    Accessible.role: Accessible.Chart
    Accessible.name: "Score trend. " + summary

    function xAt(i, w) { return count <= 1 ? w / 2 : i * w / (count - 1) }
    function yAt(fraction, h) { return h - Math.max(0, Math.min(1, fraction)) * h }
    function totalPoints(w, h) {
        var pts = []
        for (var i = 0; i < count; ++i)
            pts.push(Qt.point(xAt(i, w), yAt(totals[i] / 400, h)))
        return pts
    }
    // A subject's line, broken where a session did not attempt it.
    function subjectRuns(scores, w, h) {
        var runs = [], run = []
        for (var i = 0; i < scores.length; ++i) {
            if (scores[i] === null || scores[i] === undefined) {
                if (run.length) runs.push(run)
                run = []
            } else {
                run.push(Qt.point(xAt(i, w), yAt(scores[i] / 100, h)))
            }
        }
        if (run.length) runs.push(run)
        return runs
    }
    function toggle(subject) {
        var next = Object.assign({}, shown)
        next[subject] = !next[subject]
        shown = next
    }

    contentItem: ColumnLayout {
        spacing: 10

        GridLayout {
            Layout.fillWidth: true
            columns: chart.width > 520 ? 2 : 1
            columnSpacing: 12
            rowSpacing: 2
            Label {
                text: "Score trend"
                font.bold: true
                color: AppTheme.light.text
            }
            Label {
                objectName: "trendSummary"
                text: chart.summary
                color: AppTheme.light.textSecondary
                font.pixelSize: AppTheme.light.smallSize
                wrapMode: Text.Wrap
                horizontalAlignment: chart.width > 520 ? Text.AlignRight : Text.AlignLeft
                Layout.fillWidth: true
            }
        }

        Item {
            id: plotFrame
            Layout.fillWidth: true
            implicitHeight: 170
            Accessible.ignored: true

            readonly property real axisWidth: 34
            readonly property real pad: 8

            // Grid lines and labels at 0, 100, 200, 300 and 400.
            Repeater {
                model: 5
                delegate: Item {
                    required property int index
                    readonly property real yy: plotFrame.pad + chart.yAt(index / 4, plot.height)
                    Rectangle {
                        x: plotFrame.axisWidth
                        y: parent.yy
                        width: plotFrame.width - plotFrame.axisWidth
                        height: 1
                        color: AppTheme.light.border
                    }
                    Label {
                        x: 0
                        y: parent.yy - height / 2
                        width: plotFrame.axisWidth - 6
                        horizontalAlignment: Text.AlignRight
                        text: String(index * 100)
                        font.pixelSize: Math.round(10 * AppTheme.light.textScale)
                        color: AppTheme.light.textMuted
                    }
                }
            }

            Item {
                id: plot
                x: plotFrame.axisWidth + plotFrame.pad
                y: plotFrame.pad
                width: plotFrame.width - plotFrame.axisWidth - 2 * plotFrame.pad
                height: plotFrame.height - 2 * plotFrame.pad

                Repeater {
                    model: chart.subjects
                    delegate: Shape {
                        required property var modelData
                        required property int index
                        objectName: "subjectLine_" + modelData.subject
                        anchors.fill: parent
                        visible: chart.shown[modelData.subject] === true
                        ShapePath {
                            strokeColor: chart.lineColours[index % chart.lineColours.length]
                            strokeWidth: 2
                            fillColor: "transparent"
                            strokeStyle: ShapePath.DashLine
                            dashPattern: [3, 2]
                            PathMultiline { paths: chart.subjectRuns(modelData.scores, plot.width, plot.height) }
                        }
                    }
                }

                Shape {
                    objectName: "totalLine"
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: AppTheme.light.primary
                        strokeWidth: 3
                        fillColor: "transparent"
                        joinStyle: ShapePath.RoundJoin
                        capStyle: ShapePath.RoundCap
                        PathPolyline { path: chart.totalPoints(plot.width, plot.height) }
                    }
                }

                Repeater {
                    model: chart.count
                    delegate: Rectangle {
                        required property int index
                        width: 8
                        height: 8
                        radius: 4
                        color: "white"
                        border.width: 2
                        border.color: AppTheme.light.primary
                        x: chart.xAt(index, plot.width) - 4
                        y: chart.yAt(chart.totals[index] / 400, plot.height) - 4
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: plotFrame.axisWidth
            visible: chart.count > 1
            Label {
                text: chart.dates.length ? chart.dates[0] : ""
                font.pixelSize: Math.round(10 * AppTheme.light.textScale)
                color: AppTheme.light.textMuted
            }
            Item { Layout.fillWidth: true }
            Label {
                text: chart.dates.length ? chart.dates[chart.dates.length - 1] : ""
                font.pixelSize: Math.round(10 * AppTheme.light.textScale)
                color: AppTheme.light.textMuted
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            visible: chart.subjects.length > 0
            Repeater {
                model: chart.subjects
                delegate: AbstractButton {
                    id: toggleChip
                    required property var modelData
                    required property int index
                    readonly property bool on: chart.shown[modelData.subject] === true
                    readonly property color tint: chart.lineColours[index % chart.lineColours.length]
                    objectName: "trendToggle_" + modelData.subject
                    checkable: true
                    checked: on
                    Accessible.name: "Show " + modelData.subject + " line"
                    implicitWidth: toggleRow.implicitWidth + 18
                    implicitHeight: 28
                    onClicked: chart.toggle(modelData.subject)
                    background: Rectangle {
                        FocusRing {}
                        radius: 14
                        color: toggleChip.on ? Qt.rgba(toggleChip.tint.r, toggleChip.tint.g, toggleChip.tint.b, 0.12) : "transparent"
                        border.width: 1
                        border.color: toggleChip.on ? toggleChip.tint : AppTheme.light.border
                    }
                    contentItem: Item {}
                    Row {
                        id: toggleRow
                        anchors.centerIn: parent
                        spacing: 6
                        Rectangle { width: 10; height: 10; radius: 5; color: toggleChip.tint; anchors.verticalCenter: parent.verticalCenter }
                        Label {
                            text: toggleChip.modelData.subject
                            font.pixelSize: Math.round(12 * AppTheme.light.textScale)
                            color: AppTheme.light.text
                        }
                    }
                }
            }
        }
    }
}
