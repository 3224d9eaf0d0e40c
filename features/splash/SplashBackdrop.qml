import QtQuick
import Tuvek

// The brand gradient of the splash page, from the top-left to the bottom-right corner: a vertical
// gradient turned onto that diagonal, just wide enough to cover the item. Plain Qt Quick, so the root
// window can draw it in its first frame before any screen exists.
Item {
    id: backdrop

    readonly property real diagonal: Math.sqrt(width * width + height * height)

    clip: true

    Rectangle {
        width: backdrop.diagonal > 0 ? 2 * backdrop.width * backdrop.height / backdrop.diagonal + 2 : 0
        height: backdrop.diagonal
        x: (backdrop.width - width) / 2
        y: (backdrop.height - height) / 2
        rotation: -Math.atan2(backdrop.width, backdrop.height) * 180 / Math.PI
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.light.primary }
            GradientStop { position: 1; color: AppTheme.light.primaryLight }
        }
    }
}
