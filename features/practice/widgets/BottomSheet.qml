import QtQuick
import QtQuick.Controls
import Tuvek

// A modal sheet rising from the bottom edge: white, rounded top corners, at most 640 wide and centred,
// closed by tapping outside or Escape. `answer` is what the sheet closed with. `title` names it for
// screen readers (a dialog of that name); the sheet shows its own heading. When it opens the focus goes
// to `initialFocus` (its main control); when it closes, back to the control that had it.
Dialog {
    id: sheet

    property var answer: undefined
    property Item initialFocus: null
    property Item returnFocusTo: null

    onAboutToShow: returnFocusTo = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onOpened: if (initialFocus) initialFocus.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        if (returnFocusTo && returnFocusTo.visible && returnFocusTo.enabled)
            returnFocusTo.forceActiveFocus(Qt.OtherFocusReason)
        returnFocusTo = null
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    width: Math.min(parent ? parent.width : 480, 640)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(implicitHeight, parent ? parent.height * 0.9 : implicitHeight)
    padding: 24
    topPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    header: null
    footer: null
    font.family: AppTheme.light.fontFamily

    background: Rectangle {
        color: "white"
        radius: 20
        Rectangle { // squares the lower corners
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: "white"
        }
        Rectangle { // the drag handle
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 40
            height: 4
            radius: 2
            color: "#D1D5DB"
        }
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 160; easing.type: Easing.OutCubic } }
}
