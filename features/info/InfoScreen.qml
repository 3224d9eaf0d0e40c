import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/info": what the product offers and how to reach support.
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "About"
        showBack: true
    }

    component Heading: Label {
        color: AppTheme.light.text
        font.pixelSize: AppTheme.light.titleSize
        font.bold: true
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        Layout.topMargin: 18
        Layout.bottomMargin: 6
    }
    component Bullet: Label {
        property string line
        text: "• " + line
        color: AppTheme.light.text
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
    }

    DisplaySettingsDialog {
        id: displaySettings
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: (parent.width - width) / 2
            y: 0
            width: Math.min(parent.width - 48, AppTheme.light.readableWidth)
            spacing: 0

            Heading { text: "TUVEK JAMB AI" }
            Label {
                text: "Prepare for JAMB with timed practice, untimed practice with solutions, and untimed practice without solutions — all built around real JAMB past questions (2017–2026)."
                color: AppTheme.light.textSecondary
                wrapMode: Text.WordWrap
                lineHeight: 1.2
                Layout.fillWidth: true
            }

            Heading { text: "Practice modes" }
            Bullet { line: "🕐 Timed Practice — 120-minute real exam simulation" }
            Bullet { line: "📝 Untimed Practice (With Solutions) — instant feedback + explanations" }
            Bullet { line: "📖 Untimed Practice (No Solutions) — practice like a real exam" }

            Heading { text: "Support" }
            RowLayout {
                objectName: "supportRow"
                Layout.fillWidth: true
                spacing: 10

                MaterialIcon {
                    name: "phone"
                    size: 20
                }
                Label {
                    text: Support.phone
                    color: AppTheme.light.text
                    font.weight: Font.Medium
                }
                Item { Layout.fillWidth: true }
                AppTextButton {
                    objectName: "contactButton"
                    text: "Contact"
                    onClicked: Support.callSupport(screen)
                }
            }

            Heading { text: "Display" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                MaterialIcon {
                    name: "format_size"
                    size: 20
                }
                Label {
                    text: "Text size and high contrast"
                    color: AppTheme.light.text
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                AppTextButton {
                    objectName: "displaySettingsButton"
                    text: "Change"
                    Accessible.name: "Change text size and contrast"
                    onClicked: displaySettings.open()
                }
            }
        }
    }
}
