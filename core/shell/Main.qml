import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    title: "TUVEK JAMB AI"
    width: 480
    height: 800
    minimumWidth: 400
    minimumHeight: 600
    visible: true
}
