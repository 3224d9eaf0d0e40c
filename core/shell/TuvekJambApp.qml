import QtQuick
import QtQuick.Controls
import Tuvek

// The root: installs the theme and mirrors the router's stack in a StackView. The start-up code
// shows the window once its options are applied.
ApplicationWindow {
    id: root

    readonly property alias stackView: stack

    title: "TUVEK JAMB AI"
    width: 480
    height: 800
    minimumWidth: 400
    minimumHeight: 600
    visible: false
    color: AppTheme.light.pageBackground
    locale: Qt.locale("en_US")
    font.family: AppTheme.light.fontFamily
    font.pixelSize: AppTheme.light.bodySize

    palette.window: AppTheme.light.pageBackground
    palette.windowText: AppTheme.light.text
    palette.base: AppTheme.light.surface
    palette.text: AppTheme.light.text
    palette.button: AppTheme.light.primary
    palette.buttonText: AppTheme.light.onPrimary
    palette.highlight: AppTheme.light.primary
    palette.highlightedText: AppTheme.light.onPrimary
    palette.placeholderText: AppTheme.light.textMuted
    palette.mid: AppTheme.light.border
    palette.link: AppTheme.light.primary

    // Creates the sign-in state at start-up and returns to "/login" on a forced logout.
    AuthRootReactions {}

    StackView {
        id: stack
        anchors.fill: parent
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
        function onStackChanged(operation) { root.mirror(operation) }
    }

    Component.onCompleted: {
        AppRouter.attachRoot(root)
        for (let i = 0; i < AppRouter.depth; ++i) {
            const page = pageFor(AppRouter.entryAt(i))
            stack.push(page[0], page[1], StackView.Immediate)
        }
    }
}
