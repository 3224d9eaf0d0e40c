import QtQuick
import QtQuick.Controls
import Tuvek

// Question, explanation and review texts: plain text, HTML and markdown images, through Qt's rich text.
// The one place the review draws such texts, so a fuller renderer can replace it.
Label {
    id: rich

    property string source
    property int size: Math.round(15 * AppTheme.light.textScale)

    text: ReviewText.toRichText(source)
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    color: AppTheme.light.text
    font.pixelSize: size
    // Only web addresses open; a text from the server never opens files or other handlers.
    onLinkActivated: function (link) {
        if (/^https?:\/\//i.test(link))
            Qt.openUrlExternally(link)
    }
}
