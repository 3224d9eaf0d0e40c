import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/documents": the syllabus in "Quick access" and every document in "All documents". A tap downloads the
// document and opens it; the row shows the download's progress and a button to cancel it.
Page {
    id: screen

    readonly property real readableWidth: Math.min(width - 32, 640)
    readonly property color tint: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.06)

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "Documents"
        showBack: true
    }

    DocumentsBackend {
        id: backend
    }

    // One document: a syllabus card (tinted, book icon, download icon) or a plain row (document icon,
    // two lines at most, chevron). While it downloads: a progress bar and a cancel button.
    component DocumentRow: AbstractButton {
        id: row
        property string filename
        property string size
        property bool syllabus: false
        // The download's progress (0 to 1, -1 while the size is unknown), or undefined when none runs.
        property var download
        readonly property bool downloading: download !== undefined
        readonly property real progress: downloading ? download : 0
        signal cancelRequested()

        Layout.fillWidth: true
        implicitHeight: rowContent.implicitHeight + 26
        hoverEnabled: true
        Accessible.name: filename
        leftPadding: 14
        rightPadding: 8

        background: Rectangle {
            FocusRing {}
            radius: AppTheme.light.cardRadius
            color: row.syllabus ? Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.06) : (row.pressed ? Qt.darker(AppTheme.light.surface, 1.04) : AppTheme.light.surface)
            border.width: 1
            border.color: row.syllabus ? Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b, 0.18)
                                       : AppTheme.light.border
        }
        contentItem: RowLayout {
            id: rowContent
            spacing: 12
            MaterialIcon {
                name: row.syllabus ? "menu_book" : "description"
                Layout.alignment: Qt.AlignVCenter
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: row.filename
                    color: AppTheme.light.text
                    font.weight: row.syllabus ? Font.DemiBold : Font.Medium
                    wrapMode: Text.Wrap
                    maximumLineCount: row.syllabus ? 3 : 2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    text: row.size
                    visible: !row.downloading
                    color: AppTheme.light.textSecondary
                    font.pixelSize: AppTheme.light.smallSize
                    Layout.fillWidth: true
                }
                ProgressBar {
                    objectName: "progress_" + row.filename
                    visible: row.downloading
                    indeterminate: row.progress < 0
                    value: Math.max(0, row.progress)
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                }
            }
            AbstractButton {
                objectName: "cancel_" + row.filename
                visible: row.downloading
                implicitWidth: 36
                implicitHeight: 36
                Accessible.name: "Cancel download"
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: "Cancel download"
                onClicked: row.cancelRequested()
                contentItem: MaterialIcon { name: "close"; size: 20; color: AppTheme.light.textSecondary }
                background: Rectangle { radius: 18; color: parent.hovered ? Qt.rgba(0, 0, 0, 0.05) : "transparent"; FocusRing {} }
            }
            MaterialIcon {
                visible: !row.downloading
                name: row.syllabus ? "download" : "chevron_right"
                color: row.syllabus ? AppTheme.light.primary : AppTheme.light.textMuted
            }
        }
    }

    component Heading: Label {
        color: AppTheme.light.text
        font.pixelSize: AppTheme.light.bodySize + 1
        font.bold: true
        Layout.fillWidth: true
        Layout.topMargin: 8
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: backend.loading
        running: visible
    }

    ColumnLayout {
        objectName: "errorView"
        anchors.centerIn: parent
        width: screen.readableWidth
        visible: backend.failed
        spacing: 16
        FailureText {
            objectName: "errorText"
            sentence: backend.errorText
            detail: backend.errorDetail
            Layout.fillWidth: true
        }
        AppOutlinedButton {
            objectName: "tryAgainButton"
            text: "Try again"
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignHCenter
            onClicked: backend.retry()
        }
    }

    EmptyState {
        objectName: "emptyState"
        anchors.fill: parent
        visible: !backend.loading && !backend.failed && backend.documents.length === 0
        icon: "folder_open"
        title: "No documents yet"
        message: "The syllabus and past question files will appear here once uploaded."
    }

    Flickable {
        anchors.fill: parent
        visible: !backend.loading && !backend.failed && backend.documents.length > 0
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: screen.readableWidth
            x: (parent.width - width) / 2
            y: 8
            spacing: 10

            Heading {
                objectName: "quickAccessHeading"
                visible: backend.syllabus.length > 0
                text: "Quick access"
            }
            Repeater {
                model: backend.syllabus
                DocumentRow {
                    objectName: "syllabus_" + modelData.filename
                    filename: modelData.filename
                    size: modelData.size
                    syllabus: true
                    download: backend.downloads[modelData.filename]
                    onClicked: backend.open(modelData.filename)
                    onCancelRequested: backend.cancel(modelData.filename)
                }
            }
            Heading {
                objectName: "allDocumentsHeading"
                text: "All documents"
                Layout.topMargin: backend.syllabus.length > 0 ? 18 : 8
            }
            Repeater {
                model: backend.documents
                DocumentRow {
                    objectName: "document_" + modelData.filename
                    filename: modelData.filename
                    size: modelData.size
                    download: backend.downloads[modelData.filename]
                    onClicked: backend.open(modelData.filename)
                    onCancelRequested: backend.cancel(modelData.filename)
                }
            }
        }
    }
}
