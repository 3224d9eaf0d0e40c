import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tuvek

// The home screen's study entries, each shown only when it has something to offer: the unfinished drill
// of missed questions, and the weakest subject of the last three results with one action that starts an
// untimed practice in it.
ColumnLayout {
    id: entries

    property bool active: true
    signal practiceClosed()

    spacing: 12
    visible: study.drillLeft > 0 || study.hasWeakSubject

    HomeStudyBackend {
        id: study
        active: entries.active
        onPracticeClosed: entries.practiceClosed()
    }

    // The unfinished drill: the whole row opens it.
    AbstractButton {
        id: drillRow
        objectName: "drillRow"
        visible: study.drillLeft > 0
        Layout.fillWidth: true
        implicitHeight: drillContent.implicitHeight + 24
        hoverEnabled: true
        Accessible.name: study.drillText
        onClicked: study.openDrill()
        background: Rectangle {
            FocusRing {}
            radius: AppTheme.light.cardRadius
            color: drillRow.pressed ? Qt.darker(AppTheme.light.surface, 1.04) : AppTheme.light.surface
            border.width: AppTheme.light.highContrast ? 1.5 : 1
            border.color: drillRow.hovered ? Qt.darker(AppTheme.light.border, 1.1) : AppTheme.light.border
        }
        leftPadding: 14
        rightPadding: 10
        contentItem: RowLayout {
            id: drillContent
            spacing: 14
            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 12
                color: AppTheme.light.highContrast ? AppTheme.light.surface : "#FEF3C7"
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "replay"
                    size: 24
                    color: AppTheme.light.highContrast ? AppTheme.light.text : "#92400E"
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    objectName: "drillRowText"
                    text: study.drillText
                    color: AppTheme.light.text
                    font.pixelSize: Math.round(15 * AppTheme.light.textScale)
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    text: "Practise your missed questions again, offline"
                    color: AppTheme.light.textSecondary
                    font.pixelSize: AppTheme.light.smallSize + 1
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
            MaterialIcon {
                name: "chevron_right"
                color: AppTheme.light.textMuted
            }
        }
    }

    // The weakest subject, with its one action. Built once it is known, so that its wrapped lines are laid
    // out with their text.
    Loader {
        active: study.hasWeakSubject
        visible: active
        Layout.fillWidth: true
        sourceComponent: weakSubjectCard
    }
    Component {
        id: weakSubjectCard
        AppCard {
            objectName: "weakSubjectCard"
            padding: 14
            contentItem: ColumnLayout {
                spacing: 10
                RowLayout {
                    spacing: 14
                    Layout.fillWidth: true
                    Rectangle {
                        implicitWidth: 44
                        implicitHeight: 44
                        radius: 12
                        color: AppTheme.light.highContrast ? AppTheme.light.surface : "#FEE2E2"
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "trending_down"
                            size: 24
                            color: AppTheme.light.highContrast ? AppTheme.light.text : "#991B1B"
                        }
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            objectName: "weakSubjectText"
                            text: "Weakest subject: " + study.weakSubject
                            color: AppTheme.light.text
                            font.pixelSize: Math.round(15 * AppTheme.light.textScale)
                            font.bold: true
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "weakSubjectDetail"
                            text: study.weakDetail
                            color: AppTheme.light.textSecondary
                            font.pixelSize: AppTheme.light.smallSize + 1
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }
                }
                AppOutlinedButton {
                    objectName: "practiseWeakButton"
                    Layout.fillWidth: true
                    text: "Practise " + study.weakSubject + " (untimed)"
                    enabled: !study.starting
                    onClicked: study.practiseWeakSubject()
                }
            }
        }
    }
}

