import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// Running text in any script. What does not fit is elided.
LabelBase {
    id: label

    property alias horizontalAlignment: line.horizontalAlignment
    property alias maximumLineCount: line.maximumLineCount

    implicitWidth: line.implicitWidth
    implicitHeight: line.implicitHeight
    color: Theme.ink

    Text {
        id: line
        width: label.width
        anchors.verticalCenter: parent.verticalCenter
        text: label.markup
        textFormat: label.richText ? Text.StyledText : Text.PlainText
        color: label.color
        font { family: Theme.textFont; pixelSize: label.fontSize; bold: true }
        horizontalAlignment: Text.AlignHCenter
        maximumLineCount: 1
        wrapMode: maximumLineCount > 1 ? Text.Wrap : Text.NoWrap
        elide: Text.ElideRight
    }
}
