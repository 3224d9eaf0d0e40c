pragma Singleton
import QtQuick

// `callSupport`: the one support action of the app. Shows the support contact dialog over `screen` (the
// dialog goes with the screen); "Number copied" appears on that screen after copying.
QtObject {
    readonly property Component dialogComponent: Component {
        SupportDialog {}
    }

    function callSupport(screen) {
        const dialog = dialogComponent.createObject(screen, { screen: screen })
        dialog.closed.connect(() => dialog.destroy())
        dialog.open()
        return dialog
    }
}
