import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/practice": the running session, one question at a time, in examination style. Everything follows
// the controller's published state through the backend; the keyboard works as in the real test.
Page {
    id: screen

    readonly property bool wide: width >= 1000
    // The calculator: beside the question on wide windows, a sheet docked under it otherwise; it never
    // covers the question. While it has the focus it takes the keys; closing it gives the focus back.
    property bool calculatorOpen: false
    property Item calculatorReturnFocus: null

    function openCalculator() {
        if (!calculatorOpen) {
            let focused = Window.activeFocusItem
            for (let p = focused; p; p = p.parent)
                if (p === calculator)
                    focused = null
            calculatorReturnFocus = focused
            calculatorOpen = true
        }
        calculator.forceActiveFocus(Qt.TabFocusReason)
    }
    // Scrolls the option of `letter` into view (an answer given by key may be below the fold).
    function revealOption(letter) {
        for (let i = 0; i < optionRepeater.count; ++i) {
            const tile = optionRepeater.itemAt(i)
            if (tile && tile.letter === letter)
                FocusInView.scrollIntoView(tile)
        }
    }
    function answerByKey(letter) {
        backend.answer(letter)
        Qt.callLater(revealOption, letter)
    }
    function openKeyMap() {
        keyMapSheet.createObject(screen).open()
    }
    function closeCalculator() {
        if (!calculatorOpen)
            return
        const back = calculatorReturnFocus
        calculatorReturnFocus = null
        calculatorOpen = false
        if (back && back.visible && back.enabled && back !== screen && back.activeFocusOnTab)
            back.forceActiveFocus(Qt.TabFocusReason)
        else
            actionBar.focusCalculatorButton()
    }

    background: Rectangle { color: "white" }

    header: BrandHeader {
        title: backend.subject
        showBack: true
        leading: ActionIconButton {
            objectName: "closeButton"
            iconName: "close"
            tip: "Leave"
            enabled: !backend.leaving
            onClicked: backend.confirmExit()
        }
        actions: [
            Rectangle {
                objectName: "demoChip"
                visible: backend.guest
                width: demoLabel.implicitWidth + 16
                height: 24
                radius: 12
                color: "#FEF3C7"
                border.color: "#F59E0B"
                Label {
                    id: demoLabel
                    anchors.centerIn: parent
                    text: "DEMO"
                    font.pixelSize: 11
                    font.bold: true
                    color: "#92400E"
                }
            }
        ]
    }

    PracticeScreenBackend {
        id: backend
        active: screen.StackView.status === StackView.Active || screen.StackView.status === StackView.Activating
    }

    ExamKeyboard {
        page: screen
        pageActive: screen.StackView.status === StackView.Active
        answersLocked: backend.feedbackShown
        submitDialogOpen: backend.submitDialogOpen
        optionLetters: backend.optionLetters
        onAnswer: (letter) => screen.answerByKey(letter)
        onNext: backend.advance()
        onPrevious: backend.previous()
        onSubmit: backend.openSubmitDialog()
        onConfirm: backend.closeSubmitDialog("Y")
        onReturnToExam: backend.closeSubmitDialog("R")
        onBack: backend.backAction()
        onJump: backend.openJumpSheet()
        onKeyMap: screen.openKeyMap()
    }

    Connections {
        target: backend
        function onTimeWarning(secondsLeft) { timeWarning.show(secondsLeft) }
    }

    // Moving to another question says the new one to screen readers, wherever the focus is.
    readonly property string questionName: backend.hasQuestion
        ? PracticeLook.questionAccessibleName(backend.number, backend.total, backend.text) : ""
    property string announcedQuestion: ""
    onQuestionNameChanged: {
        if (questionName === "" || questionName === announcedQuestion)
            return
        if (announcedQuestion !== "")
            questionAnnouncement.say(questionName)
        announcedQuestion = questionName
    }
    Announcement {
        id: questionAnnouncement
        objectName: "questionAnnouncement"
    }

    BusyIndicator {
        objectName: "practiceLoading"
        anchors.centerIn: parent
        visible: !backend.hasQuestion || backend.complete
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: backend.hasQuestion && !backend.complete

        // The timer and, beside it, the pace cue.
        RowLayout {
            visible: backend.timed
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 8
            TimerBar {
                objectName: "timerBar"
                remaining: backend.secondsRemaining
                total: backend.durationSeconds > 0 ? backend.durationSeconds : 7200
                Layout.fillWidth: true
            }
            // Never more than half the row: the time stays readable.
            PaceCue { Layout.maximumWidth: Math.max(140, parent.width / 2) }
        }

        // "10 minutes left …" / "5 minutes left …": shown under the timer for a while, without taking
        // the focus; screen readers get it as an alert.
        TimeWarningNotice {
            id: timeWarning
            objectName: "timeWarningNotice"
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
        }

        // The progress strip: the question, the subject, and whether the answers are safe.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 40
            color: "#F3F4F6"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                Label {
                    objectName: "progressText"
                    text: "Q" + backend.number + "/" + backend.total
                    font.bold: true
                    font.pixelSize: 15
                    color: PracticeLook.text
                }
                SaveIndicator {
                    status: backend.saveStatus
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    clip: true
                }
                Label {
                    objectName: "subjectProgress"
                    text: backend.subjectNumber + "/" + backend.subjectCount + " subjects"
                    font.pixelSize: 12
                    color: "#6B7280"
                }
            }
        }

        // The question and, on wide windows, the navigator beside it (anchored, not a nested layout).
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Flickable {
                id: questionArea
                objectName: "questionArea"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: calculatorDock.visible && !screen.wide ? calculatorDock.top : parent.bottom
                anchors.right: calculatorDock.visible && screen.wide ? calculatorDock.left
                               : sideNavigator.visible ? sideNavigator.left : parent.right
                contentWidth: width
                contentHeight: questionColumn.implicitHeight + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                // A plain column, not a layout: the options are rebuilt on every question, and a
                // layout nested in the page's layouts must not rearrange over items being destroyed.
                Column {
                    id: questionColumn
                    // A readable measure, centred on wide windows.
                    width: Math.min(questionArea.width - 32, 760)
                    x: Math.round((questionArea.width - width) / 2)
                    y: 16
                    spacing: 10

                    Rectangle {
                        objectName: "questionCard"
                        width: parent.width
                        height: questionText.implicitHeight + 32
                        radius: 16
                        color: "white"
                        border.color: "#E5E7EB"
                        QuestionRenderer {
                            id: questionText
                            objectName: "questionText"
                            x: 16
                            y: 16
                            width: parent.width - 32
                            content: backend.text
                            fontSize: 16
                            // In the accessibility tree as "Question 3 of 40: <text>".
                            Accessible.role: Accessible.StaticText
                            Accessible.name: screen.questionName
                        }
                    }

                    Rectangle {
                        objectName: "noOptions"
                        visible: backend.options.length === 0
                        width: parent.width
                        height: noOptionsText.implicitHeight + 28
                        radius: 12
                        color: "#FFF3E0"
                        border.color: "#FB8C00"
                        Label {
                            id: noOptionsText
                            x: 14
                            y: 14
                            width: parent.width - 28
                            wrapMode: Text.Wrap
                            text: "This question has no answer options. Please contact support or try another question."
                            color: "#9A3412"
                        }
                    }

                    Repeater {
                        id: optionRepeater
                        model: backend.options
                        OptionTile {
                            objectName: "option_" + modelData.letter
                            width: questionColumn.width
                            letter: modelData.letter
                            optionText: modelData.text
                            optionState: backend.optionStates[index] !== undefined ? backend.optionStates[index] : OptionState.Idle
                            chosen: backend.shownAnswer === modelData.letter
                            enabled: !backend.feedbackShown && !backend.loading && !backend.leaving
                            onTapped: backend.answer(modelData.letter)
                        }
                    }

                    ExplanationCard {
                        visible: backend.explanation !== ""
                        width: parent.width
                        correct: backend.answerCorrect
                        explanation: backend.explanation
                    }

                    // The examination's keys, quietly, under the question.
                    Label {
                        objectName: "keyMapLine"
                        width: parent.width
                        topPadding: 6
                        text: "Keys: A\u2013D answer \u00b7 N next \u00b7 P previous \u00b7 J jump \u00b7 S submit \u00b7 ? all keys"
                        wrapMode: Text.Wrap
                        font.pixelSize: Math.round(12 * AppTheme.light.textScale)
                        color: "#6B7280"
                    }
                }
            }

            // The calculator: a column beside the question on wide windows, a sheet at the bottom of
            // the question area on narrow ones (the question scrolls above it).
            Rectangle {
                id: calculatorDock
                objectName: "calculatorDock"
                visible: screen.calculatorOpen
                color: "#F9FAFB"
                border.color: "#E5E7EB"
                radius: screen.wide ? 0 : 16
                // Only the right and bottom edges are anchored: an anchor switched off keeps the size it
                // gave, so the sizes are set, not anchored.
                width: screen.wide ? 332 : parent.width
                anchors.bottom: parent.bottom
                anchors.bottomMargin: screen.wide ? 0 : -radius
                anchors.right: screen.wide && sideNavigator.visible ? sideNavigator.left : parent.right
                // Narrow: as tall as the calculator wants, leaving at least 160 px of the question.
                height: screen.wide ? parent.height
                                    : Math.min(calculator.implicitHeight + 24, Math.max(parent.height - 160, parent.height * 0.5)) + radius

                CalculatorPanel {
                    id: calculator
                    objectName: "calculator"
                    x: Math.round((parent.width - width) / 2)
                    y: 12
                    width: Math.min(parent.width - 24, screen.wide ? 308 : 460)
                    height: screen.wide ? Math.min(implicitHeight, parent.height - 24)
                                        : parent.height - 24 - parent.radius
                    onCloseRequested: screen.closeCalculator()
                }
            }

            // Beside the question on wide windows.
            PracticeSideNavigator {
                id: sideNavigator
                visible: screen.wide
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                total: backend.total
                current: backend.number
                answered: backend.answered
                onPicked: (number) => backend.jumpToQuestion(number)
                Connections {
                    target: backend
                    function onQuestionChanged() { sideNavigator.followCurrent() }
                }
            }
        }

        PracticeActionBar {
            id: actionBar
            Layout.fillWidth: true
            loading: backend.loading
            leaving: backend.leaving
            hasPrevious: backend.hasPrevious
            nextEnabled: backend.nextEnabled
            timed: backend.timed
            calculatorOpen: screen.calculatorOpen
            showNavigatorButton: !screen.wide
            onPreviousRequested: backend.previous()
            onSkipRequested: backend.advance()
            onJumpRequested: backend.openJumpSheet()
            onCalculatorToggled: screen.calculatorOpen ? screen.closeCalculator() : screen.openCalculator()
            onNavigatorRequested: navigatorSheet.createObject(screen).open()
            onSubmitRequested: backend.openSubmitDialog()
            onNextRequested: backend.advance()
        }
    }

    // After "Leave": the last answers are on their way; the page takes nothing more and says so.
    PracticeLeavingOverlay {
        anchors.fill: parent
        leaving: backend.leaving
    }

    Component {
        id: keyMapSheet
        KeyMapSheet {
            timed: backend.timed
            onClosed: destroy()
        }
    }

    Component {
        id: navigatorSheet
        NavigatorSheet {
            subject: backend.subject
            total: backend.total
            current: backend.number
            answered: backend.answered
            onClosed: {
                if (answer && answer.question)
                    backend.jumpToQuestion(answer.question)
                destroy()
            }
        }
    }
}
