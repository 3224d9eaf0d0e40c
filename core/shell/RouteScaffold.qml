import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// Scaffolding shown for a route whose screen is not built yet (or failed to build): it names the
// route and the arguments the screen would get.
Page {
    id: page

    property string routePath
    property string screenName
    property var routeArguments: ({})
    property string problem

    readonly property string argumentsText: {
        const lines = []
        for (const key in routeArguments)
            lines.push(key + ": " + routeArguments[key])
        return lines.join("\n")
    }

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: page.screenName
        showBack: true
    }

    EmptyState {
        anchors.fill: parent
        icon: page.problem ? "error_outline" : "construction"
        title: page.routePath
        message: (page.problem ? "Could not build " + page.screenName + ":\n" + page.problem
                               : page.screenName + " is not built yet.")
                 + (page.argumentsText ? "\n\n" + page.argumentsText : "")
    }
}
