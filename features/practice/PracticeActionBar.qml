import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The bar under the question: previous, skip, jump, the calculator, the question sheet (narrow windows
// only) and, on the right, submit and next. It shows the state it is given and says which control was
// pressed; the page decides what each one does.
Rectangle {
    id: bar

    // A question is being fetched: no moves, no dialogs.
    property bool loading: false
    // "Leave" was confirmed: nothing is taken, not even the calculator.
    property bool leaving: false
    property bool hasPrevious: false
    property bool nextEnabled: false
    // Timed sessions end with "Submit", untimed ones with "Done".
    property bool timed: false
    property bool calculatorOpen: false
    // The question sheet's button, for windows without the navigator beside the question.
    property bool showNavigatorButton: true

    signal previousRequested()
    signal skipRequested()
    signal jumpRequested()
    signal calculatorToggled()
    signal navigatorRequested()
    signal submitRequested()
    signal nextRequested()

    // Where the focus goes back when the calculator closes and what had the focus is gone.
    function focusCalculatorButton() { calculatorButton.forceActiveFocus(Qt.TabFocusReason) }

    implicitHeight: 64
    color: "white"
    Rectangle { width: parent.width; height: 1; color: "#E5E7EB" }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 2
        ActionIconButton {
            objectName: "previousButton"
            iconName: "arrow_back"
            tip: "Previous (P)"
            enabled: !bar.loading && !bar.leaving && bar.hasPrevious
            onClicked: bar.previousRequested()
        }
        ActionIconButton {
            objectName: "skipButton"
            iconName: "skip_next"
            tip: "Skip"
            enabled: !bar.loading && !bar.leaving
            onClicked: bar.skipRequested()
        }
        ActionIconButton {
            objectName: "jumpButton"
            iconName: "my_location"
            tip: "Jump (J)"
            enabled: !bar.loading && !bar.leaving
            onClicked: bar.jumpRequested()
        }
        ActionIconButton {
            id: calculatorButton
            objectName: "calculatorButton"
            iconName: "calculate"
            tip: bar.calculatorOpen ? "Close calculator" : "Calculator"
            // Like the other actions, it takes nothing once the page is leaving (under its overlay).
            enabled: !bar.leaving
            checked: bar.calculatorOpen
            onClicked: bar.calculatorToggled()
        }
        ActionIconButton {
            objectName: "navigatorButton"
            visible: bar.showNavigatorButton
            iconName: "apps"
            tip: "Questions"
            enabled: !bar.loading && !bar.leaving
            onClicked: bar.navigatorRequested()
        }
        Item { Layout.fillWidth: true }
        Button {
            id: submitButton
            objectName: "submitButton"
            text: bar.timed ? "Submit" : "Done"
            enabled: !bar.loading && !bar.leaving
            focusPolicy: Qt.TabFocus
            implicitHeight: 42
            leftPadding: 16
            rightPadding: 16
            font.weight: Font.DemiBold
            onClicked: bar.submitRequested()
            contentItem: Label {
                text: submitButton.text
                font: submitButton.font
                color: AppTheme.light.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: submitButton.enabled ? 1 : 0.45
            }
            background: Rectangle {
                radius: 10
                color: Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g, AppTheme.light.primary.b,
                               submitButton.down ? 0.2 : 0.12)
                FocusRing {}
            }
        }
        AppFilledButton {
            objectName: "nextButton"
            text: "Next"
            compact: true
            focusPolicy: Qt.TabFocus
            implicitHeight: 42
            Layout.leftMargin: 6
            enabled: !bar.loading && !bar.leaving && bar.nextEnabled
            onClicked: bar.nextRequested()
        }
    }
}
