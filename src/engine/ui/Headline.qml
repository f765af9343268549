import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// A label in outlined display lettering, for titles, captions and numbers.
LabelBase {
    id: label

    height: fontSize * 1.3
    color: Theme.white

    OutlinedText {
        anchors.fill: parent
        textureSize: Qt.size(Math.ceil(width * Stage.canvasScale), Math.ceil(height * Stage.canvasScale))
        text: label.text
        color: label.color
        outlineColor: Theme.ink
        font { family: Theme.displayFont; pixelSize: label.fontSize; weight: Font.ExtraBold; letterSpacing: label.fontSize / 30 }
    }
}
