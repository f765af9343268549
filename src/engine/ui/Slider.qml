import QtQuick
import Kestrun.Assets
import Kestrun.Engine

SliderBase {
    id: slider

    property alias fillColor: fill.color
    property alias trackColor: track.color
    property real outline: Theme.outline

    height: 64

    Panel { id: track; anchors.fill: parent; radius: height / 2; outline: slider.outline; color: Theme.sand }
    Item {
        width: slider.width * Math.max(0, Math.min((slider.value - slider.minValue) / (slider.maxValue - slider.minValue), 1))
        height: slider.height
        clip: true

        Panel { id: fill; width: slider.width; height: slider.height; radius: height / 2; outline: slider.outline; color: Theme.green }
    }
}
