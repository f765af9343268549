import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// One figure of the profile under its caption. A long figure shrinks, a long caption too, then elides.
Panel {
    id: tile

    property alias captionKey: caption.textKey
    readonly property alias value: figure

    width: 395
    height: 180
    radius: 36
    color: Theme.sand

    Label {
        id: caption
        anchors { left: parent.left; right: parent.right; margins: 24 }
        y: 18; height: 52
        fontSize: 34
        minimumFontSize: 24
        color: Theme.deepBlue
    }
    Headline {
        id: figure
        anchors { left: parent.left; right: parent.right; margins: 24 }
        y: 74; height: 88
        fontSize: 68
        color: Theme.gold
        text: "---"
    }
}
