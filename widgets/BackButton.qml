import QtQuick
import QtQuick.Controls
import Tuvek

// The round back button of the app bars: closes the current screen.
AbstractButton {
    id: button

    property string iconName: "arrow_back"
    property real iconSize: 22

    objectName: "backButton"
    implicitWidth: 40
    implicitHeight: 40
    Accessible.name: "Back"
    onClicked: AppRouter.pop()

    contentItem: MaterialIcon {
        name: button.iconName
        size: button.iconSize
        color: AppTheme.light.text
    }
    background: Rectangle {
        radius: 20
        color: button.pressed ? Qt.rgba(0, 0, 0, 0.08)
                              : button.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
        FocusRing {}
    }
}
