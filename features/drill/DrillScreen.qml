import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/practice/drill": the drill of missed questions, offline. One question at a time with its real
// options, answered with the exam keys (A-D, N next, P previous) or the mouse, judged at once with the
// explanation; the questions got wrong come back in the next round until each has been answered right
// once. A question whose options were not kept is a card: its answer on request, then "Got it" or
// "Not yet".
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "Drill"
        showBack: true
    }

    DrillBackend {
        id: backend
        objectName: "drillBackend"
    }

    ExamKeyboard {
        page: screen
        pageActive: screen.StackView.status === StackView.Active
        answersLocked: backend.state !== "question" || backend.answered || backend.isCard
        optionLetters: backend.optionLetters
        onAnswer: (letter) => backend.answer(letter)
        onNext: backend.next()
        onPrevious: backend.previous()
        onBack: backend.close()
    }

    // The judgement comes into view as soon as it shows (the keys answer wherever the page is scrolled).
    Connections {
        target: backend
        function onChanged() {
            if (backend.answered)
                Qt.callLater(function () { if (judgement.visible) FocusInView.scrollIntoView(judgement) })
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: backend.state === "loading"
        running: visible
    }

    // No drill of this candidate, or the end of the drill.
    EmptyState {
        objectName: backend.state === "done" ? "drillDone" : "noDrill"
        visible: backend.state === "none" || backend.state === "done"
        anchors.fill: parent
        icon: backend.state === "done" ? "emoji_events" : "task_alt"
        title: backend.state === "done" ? "Drill complete" : "No drill in progress"
        message: backend.state === "done" ? backend.doneText
                                          : "After a practice, open its review and choose \"Practise these again\"."
        actionLabel: backend.state === "done" ? "Done" : "Back"
        action: function () { backend.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: backend.state === "question"

        // The round, the place in it and what is left.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Math.max(40, stripRow.implicitHeight + 12)
            color: "#F3F4F6"
            RowLayout {
                id: stripRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                Label {
                    objectName: "drillProgress"
                    text: backend.roundText + " · " + backend.progressText
                    font.bold: true
                    color: PracticeLook.text
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "drillRemaining"
                    text: backend.remainingText
                    font.pixelSize: AppTheme.light.smallSize
                    color: "#4B5563"
                }
            }
        }

        Flickable {
            id: questionArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: questionColumn.implicitHeight + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: questionColumn
                width: Math.min(questionArea.width - 32, 760)
                x: Math.round((questionArea.width - width) / 2)
                y: 16
                spacing: 10

                Label {
                    objectName: "drillSubject"
                    text: backend.subject
                    color: AppTheme.light.textSecondary
                    font.pixelSize: AppTheme.light.smallSize
                    font.weight: Font.DemiBold
                }

                Rectangle {
                    objectName: "drillQuestionCard"
                    width: parent.width
                    height: questionText.implicitHeight + 32
                    radius: 16
                    color: "white"
                    border.color: "#E5E7EB"
                    QuestionRenderer {
                        id: questionText
                        x: 16
                        y: 16
                        width: parent.width - 32
                        content: backend.questionText
                        fontSize: 16
                    }
                }

                Repeater {
                    model: backend.options
                    OptionTile {
                        objectName: "drillOption_" + modelData.letter
                        width: questionColumn.width
                        letter: modelData.letter
                        optionText: modelData.text
                        optionState: backend.optionStates[index] !== undefined ? backend.optionStates[index] : OptionState.Idle
                        chosen: backend.chosenLetter === modelData.letter
                        enabled: !backend.answered
                        onTapped: backend.answer(modelData.letter)
                    }
                }

                // A card: the answer on request, then the candidate grades it.
                Column {
                    visible: backend.isCard
                    width: parent.width
                    spacing: 10

                    AppOutlinedButton {
                        objectName: "showAnswerButton"
                        visible: !backend.revealed
                        width: parent.width
                        text: "Show answer"
                        onClicked: backend.reveal()
                    }
                    Rectangle {
                        objectName: "cardAnswer"
                        visible: backend.revealed
                        width: parent.width
                        height: answerColumn.implicitHeight + 28
                        radius: 14
                        color: AppTheme.light.highContrast ? AppTheme.light.surface : "#E8F5E9"
                        border.width: AppTheme.light.highContrast ? 1.5 : 0
                        border.color: AppTheme.light.text
                        Column {
                            id: answerColumn
                            x: 14
                            y: 14
                            width: parent.width - 28
                            spacing: 8
                            Label {
                                text: "Correct answer: " + backend.correctAnswer
                                font.bold: true
                                color: AppTheme.light.highContrast ? AppTheme.light.text : "#1B5E20"
                            }
                            QuestionRenderer {
                                width: parent.width
                                visible: backend.explanation !== ""
                                content: backend.explanation
                                fontSize: 14
                            }
                        }
                    }
                    RowLayout {
                        visible: backend.revealed && !backend.answered
                        width: parent.width
                        spacing: 12
                        AppOutlinedButton {
                            objectName: "notYetButton"
                            text: "Not yet"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            onClicked: backend.grade(false)
                        }
                        AppFilledButton {
                            objectName: "gotItButton"
                            text: "Got it"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            onClicked: backend.grade(true)
                        }
                    }
                }

                // The judgement, at once.
                Rectangle {
                    id: judgement
                    objectName: "drillJudgement"
                    visible: backend.answered
                    width: parent.width
                    height: judgementColumn.implicitHeight + 28
                    radius: 14
                    color: AppTheme.light.highContrast ? AppTheme.light.surface : backend.correct ? "#E8F5E9" : "#FFEBEE"
                    border.width: AppTheme.light.highContrast ? 1.5 : 0
                    border.color: AppTheme.light.text
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: judgementLabel.text
                    Column {
                        id: judgementColumn
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 8
                        RowLayout {
                            spacing: 6
                            MaterialIcon {
                                name: backend.correct ? "check_circle" : "cancel"
                                color: backend.correct ? "#2E7D32" : "#C62828"
                                size: 20
                            }
                            Label {
                                id: judgementLabel
                                objectName: "drillJudgementText"
                                text: backend.isCard ? (backend.correct ? "Got it" : "Not yet: it comes back in the next round")
                                                     : backend.correct ? "Correct!"
                                                                       : "Incorrect. The answer is " + backend.correctAnswer + "."
                                font.bold: true
                                color: AppTheme.light.highContrast ? AppTheme.light.text : backend.correct ? "#2E7D32" : "#C62828"
                                wrapMode: Text.Wrap
                                Layout.maximumWidth: judgementColumn.width - 30
                            }
                        }
                        QuestionRenderer {
                            width: parent.width
                            visible: !backend.isCard && backend.explanation !== ""
                            content: backend.explanation
                            fontSize: 14
                        }
                    }
                }

                Label {
                    objectName: "examAnswer"
                    width: parent.width
                    text: backend.examAnswerText
                    color: AppTheme.light.textSecondary
                    font.pixelSize: AppTheme.light.smallSize
                    wrapMode: Text.Wrap
                }
            }
        }

        // The action bar.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 64
            color: "white"
            Rectangle { width: parent.width; height: 1; color: "#E5E7EB" }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 12
                spacing: 2
                ActionIconButton {
                    objectName: "drillPreviousButton"
                    iconName: "arrow_back"
                    tip: "Previous (P)"
                    enabled: backend.canGoBack
                    onClicked: backend.previous()
                }
                Item { Layout.fillWidth: true }
                Label {
                    text: "Keys: A-D answer, N next, P previous"
                    visible: screen.width >= 600
                    color: AppTheme.light.textMuted
                    font.pixelSize: AppTheme.light.smallSize
                    Layout.rightMargin: 12
                }
                AppFilledButton {
                    objectName: "drillNextButton"
                    text: "Next (N)"
                    compact: true
                    focusPolicy: Qt.TabFocus
                    implicitHeight: 42
                    enabled: backend.canGoForward
                    onClicked: backend.next()
                }
            }
        }
    }
}
