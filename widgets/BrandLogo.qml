import QtQuick
import Tuvek

// The brand logo as a square of `size` (a LogoSize value). When the image cannot be loaded, a tile
// in the primary colour with the white initial "T" takes its place at the same size.
Item {
    id: logo

    property int size: LogoSize.Md
    property url source: "qrc:/Tuvek/assets/logo.png"
    readonly property bool showsFallback: image.status === Image.Error || image.status === Image.Null
    readonly property alias status: image.status

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Image {
        id: image
        anchors.fill: parent
        source: logo.source
        sourceSize: Qt.size(logo.size * 2, logo.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        asynchronous: true
        visible: status === Image.Ready
    }

    Rectangle {
        id: fallback
        objectName: "logoFallback"
        anchors.fill: parent
        visible: logo.showsFallback
        radius: logo.size * 0.22
        color: AppTheme.light.primary

        Text {
            anchors.centerIn: parent
            text: "T"
            color: AppTheme.light.onPrimary
            font.family: AppTheme.light.fontFamily
            font.weight: Font.ExtraBold
            font.pixelSize: logo.size * 0.55
        }
    }
}
