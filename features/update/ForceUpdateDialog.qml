import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "Update required": blocks the app until the candidate installs the new version. It cannot be closed:
// clicks outside and Escape are ignored, and its one action opens the download address.
AppDialog {
    id: dialog

    // A VersionInfo: latestVersion, downloadUrl, releaseNotes.
    property var info

    objectName: "forceUpdateDialog"
    title: "Update required"
    closePolicy: Popup.NoAutoClose

    ForceUpdateBackend {
        id: backend
    }

    ColumnLayout {
        width: parent.width
        spacing: 10

        Label {
            text: "This version is no longer supported. Please update to continue."
            color: AppTheme.light.text
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            text: "Version " + (dialog.info ? dialog.info.latestVersion : "")
            color: AppTheme.light.text
            font.weight: Font.DemiBold
            Layout.fillWidth: true
        }
        Label {
            objectName: "releaseNotes"
            visible: text !== ""
            text: dialog.info ? dialog.info.releaseNotes : ""
            color: AppTheme.light.textSecondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }

    buttons: DialogButton {
        objectName: "downloadButton"
        text: "Download update"
        onClicked: backend.openDownload(dialog.info ? dialog.info.downloadUrl : "")
    }
}
