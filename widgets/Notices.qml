pragma Singleton
import QtQuick

// Shows transient notices at the bottom of a screen. A new notice replaces the one still showing there.
QtObject {
    readonly property Component noticeComponent: Component {
        TransientNotice {}
    }

    function show(screen, text, duration) {
        if (!screen)
            return null
        for (let i = 0; i < screen.children.length; ++i) {
            const child = screen.children[i]
            if (child && child.objectName === "transientNotice")
                child.destroy()
        }
        return noticeComponent.createObject(screen, {
            objectName: "transientNotice",
            text: text,
            duration: duration || 4000
        })
    }
}
