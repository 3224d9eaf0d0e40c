import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// A numbered step heading of the setup page.
Label {
    color: AppTheme.light.text
    font.family: AppTheme.light.fontFamily
    font.pixelSize: 16
    font.bold: true
    wrapMode: Text.Wrap
    Layout.fillWidth: true
    Layout.topMargin: 22
    Layout.bottomMargin: 8
}
