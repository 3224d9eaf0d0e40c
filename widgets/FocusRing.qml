import QtQuick
import Tuvek

// The keyboard focus ring: an outline just outside its parent, a control's background, shown while that
// control has the keyboard focus (`FocusRing {}` inside the background). Its colour and width come from
// the theme.
Rectangle {
    property bool shown: parent && parent.parent ? parent.parent.visualFocus === true : false
    readonly property real gap: 2

    anchors.fill: parent
    anchors.margins: -(border.width + gap)
    radius: parent && parent.radius !== undefined ? parent.radius + border.width + gap : 4
    color: "transparent"
    border.width: AppTheme.light.focusRingWidth
    border.color: AppTheme.light.focusRing
    visible: shown
}
