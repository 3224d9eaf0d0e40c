import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The filled button: full width, 54 high, corners rounded by 14, primary background, white
// semi-bold label. While `busy`, it is disabled and shows a small spinner in place of its label.
// `compact` makes it fit its label and 40 high (dialog buttons).
Button {
    id: control

    property bool busy: false
    property bool compact: false

    enabled: !busy
    implicitHeight: compact ? 40 : AppTheme.light.buttonHeight
    implicitWidth: compact ? implicitContentWidth + leftPadding + rightPadding
                           : Math.max(180, implicitContentWidth + leftPadding + rightPadding)
    Layout.fillWidth: !compact
    leftPadding: 20
    rightPadding: 20
    font.family: AppTheme.light.fontFamily
    font.pixelSize: AppTheme.light.controlTextSize
    font.weight: Font.DemiBold

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Label {
            id: label
            anchors.centerIn: parent
            visible: !control.busy
            text: control.text
            font: control.font
            color: AppTheme.light.onPrimary
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: control.busy
            running: control.busy
            padding: 0
            width: 24
            height: 24
            palette.dark: AppTheme.light.onPrimary
            palette.disabled.dark: AppTheme.light.onPrimary
        }
    }

    background: Rectangle {
        radius: control.compact ? 10 : AppTheme.light.buttonRadius
        color: AppTheme.light.primary
        opacity: control.enabled || control.busy ? (control.down ? 0.85 : 1) : 0.45
        FocusRing {}
    }
}
