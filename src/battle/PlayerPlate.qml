import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// A player's avatar above their name, in their side's colour.
Item {
    id: plate

    property color color
    property bool onRight: false
    readonly property alias avatar: avatar
    readonly property alias nameText: playerName

    width: 420
    height: 240

    Picture { id: avatar; x: plate.onRight ? plate.width - width - 24 : 24; width: 176; height: 176 }
    Panel {
        y: 160
        width: plate.width
        height: 80
        radius: 30
        color: plate.color

        Label { id: playerName; anchors { fill: parent; margins: 20 } color: Theme.white }
    }
}
