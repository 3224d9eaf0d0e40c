import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// A failure as the candidate reads it: the sentence, and beneath it, small and selectable for support,
// the technical text (hidden when there is none). Both are plain text, whatever the server sent.
ColumnLayout {
    id: failure

    property string sentence
    property string detail
    property color color: AppTheme.light.text
    property int horizontalAlignment: Text.AlignHCenter

    spacing: 6

    Label {
        objectName: "failureSentence"
        text: failure.sentence
        textFormat: Text.PlainText
        color: failure.color
        horizontalAlignment: failure.horizontalAlignment
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    TextEdit {
        objectName: "failureDetail"
        visible: failure.detail !== ""
        text: failure.detail
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        selectByKeyboard: true
        activeFocusOnTab: false
        wrapMode: TextEdit.Wrap
        horizontalAlignment: failure.horizontalAlignment
        color: AppTheme.light.textSecondary
        selectionColor: AppTheme.light.primary
        selectedTextColor: "white"
        font.family: AppTheme.light.fontFamily
        font.pixelSize: Math.max(10, AppTheme.light.smallSize - 1)
        Accessible.role: Accessible.StaticText
        Accessible.name: "Details for support: " + text
        Layout.fillWidth: true
    }
}
