import QtQuick
import QtQuick.Controls
import Tuvek

// The root's transient notice: a dark rounded bar near the bottom edge while AppNotices is showing.
Rectangle {
    id: bar

    readonly property string text: AppNotices.text
    readonly property bool showing: AppNotices.showing

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 32, Math.max(label.implicitWidth + 40, 240))
    height: label.implicitHeight + 28
    radius: 12
    color: AppTheme.light.text
    opacity: showing ? 1 : 0
    visible: opacity > 0
    z: 1000
    // Screen readers announce each notice as it appears.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Behavior on opacity {
        NumberAnimation { duration: 150 }
    }

    Label {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.parent.width - 72)
        text: bar.text
        color: AppTheme.light.onPrimary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
