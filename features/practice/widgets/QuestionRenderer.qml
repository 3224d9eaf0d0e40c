import QtQuick
import Tuvek

// A question, option, explanation or review text as the service sends it: plain text, HTML, or text
// with markdown images. HTML is Qt's rich text (no browser); images come from http(s) addresses only.
Text {
    id: renderer

    property string content
    property real fontSize: 16
    readonly property var prepared: QuestionText.prepare(content)
    readonly property bool empty: prepared.text === ""

    visible: !empty
    text: prepared.text
    textFormat: prepared.html ? Text.RichText : Text.PlainText
    wrapMode: Text.Wrap
    color: PracticeLook.text
    font.family: AppTheme.light.fontFamily
    // The display setting's text size scales every question view.
    font.pixelSize: Math.round(fontSize * AppTheme.light.textScale)
    lineHeight: prepared.html ? 1.0 : 1.5
    lineHeightMode: Text.ProportionalHeight
    // Rich text draws pictures at their own size; a wide one is cut at the column's edge. (Only texts
    // with pictures clip: a superscript on the first line rises above the text's box.)
    clip: prepared.html && prepared.text.indexOf("<img") >= 0
}
