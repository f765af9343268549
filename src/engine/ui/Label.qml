import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// Running text in any script. What does not fit is elided.
LabelBase {
    id: label

    property alias horizontalAlignment: line.horizontalAlignment
    property alias maximumLineCount: line.maximumLineCount
    /// Down to this size, a line that is too long shrinks before it is elided.
    property alias minimumFontSize: line.minimumPixelSize
    property string fontFamily: Theme.textFont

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
        font { family: label.fontFamily; pixelSize: label.fontSize; bold: true }
        horizontalAlignment: Text.AlignHCenter
        maximumLineCount: 1
        wrapMode: maximumLineCount > 1 ? Text.Wrap : Text.NoWrap
        elide: Text.ElideRight
        fontSizeMode: minimumPixelSize < label.fontSize ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: label.fontSize
    }
}
