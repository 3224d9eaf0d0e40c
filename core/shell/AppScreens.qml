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
    }

    NoticeBar {
        id: notice
        objectName: "notice"
    }

    // [component, initial properties] for a router entry. A screen whose file fails to build is shown
    // as the scaffolding page with the error, so the StackView always matches the router's stack.
    function pageFor(entry) {
        let component = Qt.createComponent(entry.source)
        if (component.status === Component.Ready && !entry.scaffold)
            return [component, entry.properties]
        let problem = ""
        if (component.status !== Component.Ready) {
            problem = component.errorString()
            console.warn("[Router] Could not build " + entry.screen + ": " + problem)
            component = Qt.createComponent(AppRouter.scaffoldSource)
        }
        return [component, {
            routePath: entry.path,
            screenName: entry.screen,
            routeArguments: entry.properties,
            problem: problem
        }]
    }

    function mirror(operation) {
        const page = operation === AppRouter.Pop ? null : pageFor(AppRouter.topEntry())
        switch (operation) {
        case AppRouter.Go:
            if (stack.depth === 0)
                stack.push(page[0], page[1], StackView.Immediate)
            else
                stack.replace(null, page[0], page[1])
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
            const page = pageFor(AppRouter.entryAt(i))
            stack.push(page[0], page[1], StackView.Immediate)
        }
    }
}
