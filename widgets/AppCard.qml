import QtQuick
import QtQuick.Controls
import Tuvek

// The card: white, flat, corners rounded by 16, 1-pixel light-grey outline.
Pane {
    id: card

    padding: 16
    background: Rectangle {
        radius: AppTheme.light.cardRadius
        color: AppTheme.light.surface
        border.width: AppTheme.light.highContrast ? 1.5 : 1
        border.color: AppTheme.light.border
    }
}
