import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// "/practice/setup": choose a mode, a subject, the question source and a year or practice set, then
// start. A refused start because of an unfinished session offers to resume it.
Page {
    id: screen

    background: Rectangle { color: AppTheme.light.pageBackground }
    header: BrandHeader {
        title: "Start Practice"
        showBack: true
    }

    PracticeSetupBackend {
        id: backend
        active: screen.StackView.status === StackView.Active || screen.StackView.status === StackView.Activating
    }

    BusyIndicator {
        objectName: "catalogLoading"
        anchors.centerIn: parent
        visible: backend.catalogLoading
        running: visible
    }

    // A failed catalog: what failed in plain words, "Try again", and the technical reason in small type.
    ColumnLayout {
        objectName: "catalogFailure"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: backend.catalogFailed
        spacing: 0
        EmptyState {
            Layout.fillWidth: true
            icon: "cloud_off"
            title: "Could not load the subjects"
            message: backend.failureText
            actionLabel: "Try again"
            action: function () { backend.retryCatalog() }
        }
        Label {
            objectName: "catalogFailureDetail"
            Layout.fillWidth: true
            text: backend.failureDetail
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.light.smallSize
            color: AppTheme.light.textSecondary
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !backend.catalogLoading && !backend.catalogFailed
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 48, 560)
            x: (flick.width - width) / 2
            y: 4
            spacing: 0

            SetupHeading { text: "1. Choose a mode"; Layout.topMargin: 8 }
            Repeater {
                model: backend.modes
                RadioButton {
                    objectName: "mode_" + modelData.key
                    text: modelData.label
                    checked: modelData.key === backend.mode
                    font.family: AppTheme.light.fontFamily
                    font.pixelSize: 15
                    palette.text: AppTheme.light.text
                    palette.windowText: AppTheme.light.text
                    palette.mid: AppTheme.light.textSecondary  // the ring of an unchosen mode stays visible
                    Layout.fillWidth: true
                    onClicked: backend.selectMode(modelData.key)
                    background: Rectangle { color: "transparent"; radius: 8; FocusRing {} }
                }
            }

            SetupHeading { text: "2. Choose a subject" }
            SetupComboBox {
                objectName: "subjectBox"
                label: "Subject"
                model: backend.subjects
                currentIndex: backend.subjects.indexOf(backend.subject)
                onActivated: (index) => backend.selectSubject(backend.subjects[index])
            }

            SetupHeading { text: "3. Question source" }
            Row {
                objectName: "sourceSelector"
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: [{ value: "government", label: "Past questions" },
                            { value: "practice", label: "Practice set" }]
                    // One choice of two: radio buttons for screen readers, drawn as a segmented control.
                    RadioButton {
                        id: segment
                        objectName: "source_" + modelData.value
                        text: modelData.label
                        Accessible.name: modelData.label
                        readonly property bool selected: backend.source === modelData.value
                        width: column.width / 2
                        height: 46
                        padding: 0
                        spacing: 0
                        indicator: null
                        checked: selected
                        onClicked: backend.selectSource(modelData.value)
                        background: Rectangle {
                            radius: 12
                            color: segment.selected ? Qt.rgba(AppTheme.light.primary.r, AppTheme.light.primary.g,
                                                              AppTheme.light.primary.b, 0.10)
                                                    : AppTheme.light.surface
                            border.width: segment.selected ? 1.6 : 1
                            border.color: segment.selected ? AppTheme.light.primary : AppTheme.light.border
                            FocusRing {}
                        }
                        contentItem: Row {
                            spacing: 6
                            leftPadding: Math.max(0, (segment.width - implicitWidth) / 2)
                            MaterialIcon {
                                visible: segment.selected
                                name: "check"
                                size: 18
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                text: modelData.label
                                font.family: AppTheme.light.fontFamily
                                font.pixelSize: 14
                                font.weight: segment.selected ? Font.DemiBold : Font.Normal
                                color: segment.selected ? AppTheme.light.primary : AppTheme.light.text
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }

            SetupHeading {
                text: backend.source === "government" ? "4. Choose a year" : "4. Choose a practice set"
            }
            Label {
                objectName: "noYears"
                visible: backend.source === "government" && backend.years.length === 0
                text: "No past questions available for this subject yet."
                color: AppTheme.light.textSecondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            SetupComboBox {
                objectName: "yearBox"
                label: "Year"
                visible: backend.source === "government" && backend.years.length > 0
                model: backend.years.map(y => String(y))
                currentIndex: backend.years.indexOf(backend.year)
                onActivated: (index) => backend.selectYear(backend.years[index])
            }
            Label {
                objectName: "noSets"
                visible: backend.source === "practice" && backend.practiceSets.length === 0
                text: "No practice sets available yet."
                color: AppTheme.light.textSecondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            SetupComboBox {
                objectName: "setBox"
                label: "Practice set"
                visible: backend.source === "practice" && backend.practiceSets.length > 0
                placeholder: "Select a practice set"
                model: backend.practiceSets
                textRole: "name"
                currentIndex: backend.practiceSets.findIndex(s => s.id === backend.practiceSetId)
                onActivated: (index) => backend.selectPracticeSet(backend.practiceSets[index].id)
            }

            AppFilledButton {
                objectName: "startButton"
                text: "Start practice"
                enabled: backend.canStart && !backend.starting
                busy: backend.starting
                Layout.topMargin: 28
                onClicked: backend.start()
            }
        }
    }
}
