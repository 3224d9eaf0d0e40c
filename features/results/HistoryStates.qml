import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The loading and error faces of a history screen: a centred indicator, or the error text with
// "Try again".
Item {
    id: states

    property HistoryBackend backend
    property string errorPrefix

    BusyIndicator {
        objectName: "historyLoading"
        anchors.centerIn: parent
        visible: states.backend.state === "loading"
        running: visible
    }

    ColumnLayout {
        visible: states.backend.state === "error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        spacing: 14
        FailureText {
            objectName: "historyError"
            sentence: states.errorPrefix + states.backend.errorText
            detail: states.backend.errorDetail
            Layout.fillWidth: true
        }
        AppFilledButton {
            objectName: "tryAgainButton"
            text: "Try again"
            onClicked: states.backend.retry()
        }
    }
}
