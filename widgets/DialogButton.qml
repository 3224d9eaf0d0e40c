import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The filled action of a dialog: the filled button's colours and corners at the size of its label.
AppFilledButton {
    implicitHeight: Math.max(44, AppTheme.light.bodySize + 28)
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    Layout.fillWidth: false
    font.pixelSize: AppTheme.light.bodySize
}
