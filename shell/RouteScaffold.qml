import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// Scaffolding shown for a route whose screen is not built yet (or failed to build): it names the
// route and the arguments the screen would get. ScreenPages gives it every property.
Page {
    id: page

    property string routePath
    property string screenName
    property var routeArguments: ({})
    property string problem
    property string icon
    property string message

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: page.screenName
        showBack: true
    }

    EmptyState {
        anchors.fill: parent
        icon: page.icon
        title: page.routePath
        message: page.message
    }
}
