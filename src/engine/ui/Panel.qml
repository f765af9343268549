import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// A rounded card with the game's bold outline.
Graphic {
    id: panel

    property real radius: Theme.radius

    color: Theme.paper

    Rectangle {
        anchors.fill: parent
        radius: panel.radius
        color: panel.color
        border { color: Theme.ink; width: Theme.outline }
    }
}
