import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tuvek

// The shareable result card: brand, score out of 400, the candidate's first name, the mode and up to
// four attempted subjects on a diagonal blue gradient. It asks for 360 px but takes the width it is given.
Item {
    id: card

    property ResultsBackend backend
    readonly property real radius: 20

    objectName: "shareCard"
    implicitWidth: 360
    implicitHeight: content.implicitHeight + 40

    // Rounded card with a diagonal gradient from the top-left to the bottom-right corner.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: card.width; y2: card.height
                GradientStop { position: 0.0; color: "#1E3A8A" }
                GradientStop { position: 1.0; color: "#3B5BA5" }
            }
            startX: card.radius; startY: 0
            PathLine { x: card.width - card.radius; y: 0 }
            PathArc { x: card.width; y: card.radius; radiusX: card.radius; radiusY: card.radius }
            PathLine { x: card.width; y: card.height - card.radius }
            PathArc { x: card.width - card.radius; y: card.height; radiusX: card.radius; radiusY: card.radius }
            PathLine { x: card.radius; y: card.height }
            PathArc { x: 0; y: card.height - card.radius; radiusX: card.radius; radiusY: card.radius }
            PathLine { x: 0; y: card.radius }
            PathArc { x: card.radius; y: 0; radiusX: card.radius; radiusY: card.radius }
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            spacing: 10
            Rectangle {
                width: 34
                height: 34
                radius: 9
                color: "white"
                BrandLogo {
                    anchors.centerIn: parent
                    size: LogoSize.Xs
                }
            }
            Label {
                text: "TUVEK JAMB AI"
                color: "white"
                font.pixelSize: Math.round(16 * AppTheme.light.textScale)
                font.weight: Font.ExtraBold
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: scoreColumn.implicitHeight + 28
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.12)
            ColumnLayout {
                id: scoreColumn
                anchors.centerIn: parent
                width: parent.width - 24
                spacing: 2
                Row {
                    Layout.alignment: Qt.AlignHCenter
                    Label {
                        id: bigScore
                        objectName: "cardScore"
                        text: card.backend ? card.backend.totalScoreText : ""
                        color: "white"
                        font.pixelSize: Math.round(48 * AppTheme.light.textScale)
                        font.weight: Font.Black
                    }
                    Label {
                        anchors.baseline: bigScore.baseline
                        text: "/400"
                        color: Qt.rgba(1, 1, 1, 0.8)
                        font.pixelSize: Math.round(18 * AppTheme.light.textScale)
                        font.weight: Font.DemiBold
                    }
                }
                Label {
                    objectName: "cardSummary"
                    Layout.alignment: Qt.AlignHCenter
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: card.backend ? card.backend.cardSummaryLine : ""
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.pixelSize: AppTheme.light.smallSize
                }
            }
        }

        Label {
            objectName: "cardName"
            text: card.backend ? card.backend.cardFirstName : ""
            color: "white"
            font.pixelSize: Math.round(18 * AppTheme.light.textScale)
            font.bold: true
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Label {
            objectName: "cardMode"
            text: card.backend ? card.backend.modeLabel : ""
            color: Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: AppTheme.light.smallSize
            Layout.fillWidth: true
            elide: Text.ElideRight
            Layout.topMargin: -8
        }

        Repeater {
            objectName: "cardSubjects"
            model: card.backend ? card.backend.cardSubjects : []
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Label {
                    text: modelData.subject
                    color: Qt.rgba(1, 1, 1, 0.9)
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    text: modelData.scoreText
                    color: "white"
                    font.bold: true
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 16
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.1)
            RowLayout {
                id: footer
                anchors.fill: parent
                anchors.margins: 8
                spacing: 6
                MaterialIcon { name: "school"; size: 16; color: Qt.rgba(1, 1, 1, 0.85) }
                Label {
                    objectName: "cardFooter"
                    text: (card.backend ? card.backend.webAddress : "") + "  ·  Practice Smart."
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.pixelSize: Math.round(12 * AppTheme.light.textScale)
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }
    }
}
