import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The notice of a time warning (10 or 5 minutes left): a banner that never takes the keyboard focus
// and is announced by screen readers as an alert when it appears. `show(secondsLeft)` shows it for
// `duration` ms; it also closes on its close button. Place it over the page (e.g. anchored to the top).
Control {
    id: notice

    property int secondsLeft: 600
    property int duration: 8000
    readonly property string message: Math.round(secondsLeft / 60) + " minutes left in this examination"

    function show(seconds) {
        secondsLeft = seconds
        visible = true
        hideTimer.restart()
    }
    function hide() {
        hideTimer.stop()
        visible = false
    }

    visible: false
    focusPolicy: Qt.NoFocus
    padding: 12
    leftPadding: 16
    implicitWidth: Math.min(520, implicitContentWidth + leftPadding + rightPadding)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message
    // Qt Quick 6.4 gives a control its own default role once accessibility is active (at creation, or
    // when a screen reader starts later): the alert's role is set again.
    Accessible.onRoleChanged: if (Accessible.role !== Accessible.AlertMessage) Accessible.role = Accessible.AlertMessage
    Component.onCompleted: Accessible.role = Accessible.AlertMessage

    Timer {
        id: hideTimer
        interval: notice.duration
        onTriggered: notice.visible = false
    }

    background: Rectangle {
        radius: 12
        color: AppTheme.light.highContrast ? AppTheme.light.surface : "#FEF3C7"
        border.width: AppTheme.light.highContrast ? 3 : 1
        border.color: AppTheme.light.highContrast ? AppTheme.light.text : "#F59E0B"
    }

    contentItem: RowLayout {
        spacing: 10
        MaterialIcon {
            name: "timer"
            size: 22
            color: AppTheme.light.highContrast ? AppTheme.light.text : "#92400E"
        }
        Label {
            objectName: "timeWarningText"
            text: notice.message
            color: AppTheme.light.highContrast ? AppTheme.light.text : "#78350F"
            font.pixelSize: AppTheme.light.bodySize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.ignored: true
        }
        AbstractButton {
            id: closeButton
            objectName: "timeWarningClose"
            implicitWidth: 32
            implicitHeight: 32
            // Reached with Tab like every control; the notice never takes the focus by itself. Closed
            // from the keyboard, it hands the focus on to the next control.
            focusPolicy: Qt.TabFocus
            Accessible.name: "Close the time warning"
            onClicked: {
                if (activeFocus) {
                    const next = nextItemInFocusChain(true)
                    if (next)
                        next.forceActiveFocus(Qt.TabFocusReason)
                }
                notice.hide()
            }
            contentItem: MaterialIcon {
                name: "close"
                size: 18
                color: AppTheme.light.highContrast ? AppTheme.light.text : "#78350F"
            }
            background: Rectangle {
                radius: 16
                color: closeButton.down ? Qt.rgba(0, 0, 0, 0.08) : "transparent"
                FocusRing {}
            }
        }
    }
}
