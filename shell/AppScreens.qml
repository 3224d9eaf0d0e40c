import QtQuick
import QtQuick.Controls
import Tuvek

// Everything on screen after the first frame: the StackView that mirrors the router's stack, the
// notice bar, and the sign-in reactions of the root. The root window loads it once its first frame,
// the brand backdrop alone, is shown.
Item {
    id: screens

    readonly property alias stackView: stack

    focus: true

    // Creates the sign-in state and returns to "/login" on a forced logout.
    AuthRootReactions {}

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        // Text without a size of its own follows the chosen text size.
        font.pixelSize: AppTheme.light.bodySize
        onCurrentItemChanged: screens.nameForReaders(currentItem)
    }

    // A page is named for screen readers by its title; a screen without one of its own takes its
    // header's title.
    function nameForReaders(page) {
        if (!page || page.title === undefined || page.title !== "")
            return
        const header = page.header
        if (header && header.title !== undefined)
            page.title = Qt.binding(function () { return header.title })
    }

    NoticeBar {
        id: notice
        objectName: "notice"
    }

    // The page of each router entry: its screen, or the scaffolding page.
    ScreenPages {
        id: pages
    }

    // A page that asks for it (the splash screen) is replaced without the sliding transition: the
    // screen after it is usable at once and brings its own entrance.
    function leavesAtOnce(page) {
        return !!page && page.leavesAtOnce === true
    }

    function mirror(operation) {
        const page = operation === AppRouter.Pop ? null : pages.pageAt(AppRouter.depth - 1)
        switch (operation) {
        case AppRouter.Go:
            if (stack.depth === 0)
                stack.push(page[0], page[1], StackView.Immediate)
            else
                stack.replace(null, page[0], page[1], screens.leavesAtOnce(stack.currentItem)
                              ? StackView.Immediate : StackView.Transition)
            break
        case AppRouter.Push:
            stack.push(page[0], page[1])
            break
        case AppRouter.ReplaceTop:
            stack.replace(page[0], page[1])
            break
        case AppRouter.Pop:
            stack.pop()
            break
        }
    }

    Connections {
        target: AppRouter
        function onStackChanged(operation) { screens.mirror(operation) }
    }

    Component.onCompleted: {
        for (let i = 0; i < AppRouter.depth; ++i) {
            const page = pages.pageAt(i)
            stack.push(page[0], page[1], StackView.Immediate)
        }
    }
}
