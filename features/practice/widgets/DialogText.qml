import QtQuick
import QtQuick.Controls
import Tuvek

// The body text of the practice screen's dialogs.
Label {
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
    color: PracticeLook.text
    font.family: AppTheme.light.fontFamily
    font.pixelSize: AppTheme.light.bodySize
    lineHeight: 1.3
}
