import QtQuick
import QtQuick.Controls
import Tuvek

// A short message at the bottom of its parent (the screen that shows it). It removes itself after
// `duration` milliseconds; it goes with the screen when the screen goes.
Rectangle {
    id: notice

    property alias text: label.text
    property int duration: 4000

    z: 1000
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 24
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    width: Math.min((parent ? parent.width : 480) - 32, label.implicitWidth + 40)
    height: label.implicitHeight + 28
    radius: 12
    color: AppTheme.light.text

    Label {
        id: label
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: AppTheme.light.onPrimary
        font.family: AppTheme.light.fontFamily
        font.pixelSize: AppTheme.light.bodySize
    }

    Timer {
        running: true
        interval: notice.duration
        onTriggered: notice.destroy()
    }
}
