import QtQuick
import QtQuick.Controls
import Tuvek

// A modal dialog in the app's look: white, corners rounded by 16, centred over the dimmed window, bold
// title, and `buttons` in a row at the bottom right (their handlers call close(), accept() or reject()).
// Clicking outside or pressing Escape closes it unless `closePolicy` says otherwise. It takes the
// keyboard focus when it opens, on its main button (`mainButton`, else the last of `buttons`: the filled
// one), so Return or Space presses it, and gives the focus back to the control that had it when it
// closes. Keys its buttons do not take arrive as `keyPressed(event)` (accept the event to take it).
Dialog {
    id: dialog

    property alias buttons: buttonRow.data
    property Item mainButton: null
    property Item returnFocusTo: null

    signal keyPressed(var event)

    function focusMainButton() {
        let main = mainButton
        for (let i = buttonRow.children.length - 1; !main && i >= 0; --i) {
            const b = buttonRow.children[i]
            if (b.visible && b.enabled && b.focusPolicy !== undefined)
                main = b
        }
        if (main)
            main.forceActiveFocus(Qt.TabFocusReason)
    }

    focus: true
    onAboutToShow: returnFocusTo = parent && parent.Window.window ? parent.Window.window.activeFocusItem : null
    onOpened: focusMainButton()
    onClosed: {
        if (returnFocusTo && returnFocusTo.visible && returnFocusTo.enabled)
            returnFocusTo.forceActiveFocus(Qt.OtherFocusReason)
        returnFocusTo = null
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 420)
    modal: true
    padding: 24
    topPadding: title ? 8 : 24
    font.family: AppTheme.light.fontFamily

    background: Rectangle {
        radius: AppTheme.light.cardRadius
        color: AppTheme.light.surface
    }

    // The title wraps within the dialog's width and asks for no width of its own: a wrapping label as
    // the header itself made the dialog's height depend on itself whenever its width changed.
    header: Item {
        visible: dialog.title !== ""
        implicitHeight: titleLabel.implicitHeight
        Label {
            id: titleLabel
            width: parent.width
            text: dialog.title
            padding: 24
            bottomPadding: 0
            color: AppTheme.light.text
            font.pixelSize: AppTheme.light.titleSize
            font.bold: true
            wrapMode: Text.Wrap
        }
    }

    footer: Item {
        visible: buttonRow.children.length > 0
        Keys.onPressed: (event) => dialog.keyPressed(event)
        implicitHeight: buttonRow.implicitHeight + 20
        Row {
            id: buttonRow
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.top: parent.top
            spacing: 8
        }
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }
}
