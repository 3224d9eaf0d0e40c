import QtQuick
import Tuvek

// A question, option, explanation or review text as the service sends it: plain text, HTML, or text
// with markdown images. HTML is Qt's rich text (no browser); images come from http(s) addresses only.
// A picture wider than the text is drawn at the text's width, keeping its proportions. Both forms are
// shown as rich text (`QuestionText.prepare`'s `rich`) with lines 1.5 high: half a line between the
// lines of text, while a line holding a picture keeps the picture's height; plain text keeps its spaces
// and line breaks.
Text {
    id: renderer

    property string content
    property real fontSize: 16
    // Only a text with pictures depends on the width it is given.
    readonly property bool hasPictures: picturesIn(content)
    function picturesIn(text) { return /<img|!\[/i.test(text) }
    property real fitWidth: 0
    readonly property var prepared: hasPictures
        ? QuestionText.prepare(content, fitWidth, QuestionText.imageSizes, lineGap.height / 2)
        : QuestionText.prepare(content, 0, 0, lineGap.height / 2)
    readonly property bool empty: prepared.text === ""
    // Pictures this text stops showing are not kept decoded in memory.
    property bool showedPictures: false
    onContentChanged: {
        if (showedPictures)
            UnusedPictures.letGo()
        showedPictures = picturesIn(content)  // (hasPictures may not have followed yet)
    }
    Component.onDestruction: if (hasPictures) UnusedPictures.letGo()

    // Set, not bound: the width a picture is fitted to follows the laid-out width, which in a layout
    // may itself follow the text's own width.
    onWidthChanged: fitWidth = Math.floor(width)
    Component.onCompleted: {
        fitWidth = Math.floor(width)
        showedPictures = hasPictures
    }

    visible: !empty
    text: prepared.rich
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    color: PracticeLook.text
    font.family: AppTheme.light.fontFamily
    // The display setting's text size scales every question view.
    font.pixelSize: Math.round(fontSize * AppTheme.light.textScale)

    FontMetrics {
        id: lineGap
        font: renderer.font
    }
    // A picture still being measured is cut at the column's edge rather than drawn over it. (Only texts
    // with pictures clip: a superscript on the first line rises above the text's box.)
    clip: prepared.html && prepared.text.indexOf("<img") >= 0
}
