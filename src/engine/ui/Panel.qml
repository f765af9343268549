import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// A rounded card with the game's bold outline.
Graphic {
    id: panel

    property real radius: Theme.radius
    property real outline: Theme.outline

    color: Theme.paper

    Rectangle {
        anchors.fill: parent
        radius: panel.radius
        color: panel.color
        border { color: Theme.ink; width: panel.outline }
    }
}
