import QtQuick
import Tuvek

// One symbol of the Material Icons font, named by its ligature (e.g. "arrow_back", "inbox").
Text {
    id: icon

    property string name
    property real size: 24

    text: name
    color: AppTheme.light.primary
    font.family: AppTheme.light.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    Accessible.ignored: true
}
