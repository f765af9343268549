import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// One avatar of the picker, with a check mark while it is the chosen one.
ButtonBase {
    id: cell

    name: "AvatarCell"
    width: 190
    height: 190

    AvatarListItemUI { avatarImage: picture; check: mark }

    Panel { anchors { fill: parent; topMargin: 10 } radius: 48; color: Qt.darker(Theme.sand, 1.35) }
    Panel {
        y: cell.pressed ? 8 : 0
        width: cell.width
        height: cell.height - 10
        radius: 48
        color: Theme.sand

        Picture { id: picture; anchors { fill: parent; margins: 16 } }
    }
    GameObject {
        id: mark
        name: "AvatarCheck"
        x: cell.width - 70; y: -14; width: 84; height: 84
        active: false

        Panel { anchors.fill: parent; radius: 42; color: Theme.white }
        Picture { anchors { fill: parent; margins: 10 } sprite: "icons/check" }
    }
}
