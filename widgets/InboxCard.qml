import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// One message of an inbox (the candidate's and the marketer's): a green dot before the bold title when
// the message is new, the text with relaxed spacing, and the send time in small grey text when known.
// `sentAtText` comes formatted from C++ (InboxFormat.sentAtText). Messages are plain text: a title or text
// that looks like HTML shows as written, never as markup, pictures or links.
AppCard {
    id: card

    property string title
    property string message
    property string sentAtText
    property bool isNew: false

    Accessible.role: Accessible.StaticText
    Accessible.name: (isNew ? "New message: " : "Message: ") + title

    ColumnLayout {
        width: card.availableWidth
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            visible: card.title !== "" || card.isNew // a message without a title starts with its text
            spacing: 8
            Rectangle {
                visible: card.isNew
                width: 8
                height: 8
                radius: 4
                color: AppTheme.light.secondary
                Layout.alignment: Qt.AlignVCenter
            }
            Label {
                Layout.fillWidth: true
                objectName: "messageTitle"
                text: card.title
                textFormat: Text.PlainText
                font.weight: Font.Bold
                font.pixelSize: AppTheme.light.bodySize
                color: AppTheme.light.text
                wrapMode: Text.Wrap
            }
        }
        Label {
            Layout.fillWidth: true
            objectName: "messageText"
            text: card.message
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.light.bodySize
            lineHeight: 1.35
            color: AppTheme.light.text
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: card.sentAtText !== ""
            text: card.sentAtText
            font.pixelSize: AppTheme.light.smallSize
            color: AppTheme.light.textSecondary
        }
    }
}
