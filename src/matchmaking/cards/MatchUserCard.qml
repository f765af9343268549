import QtQuick
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Engine
import Kestrun.Matchmaking

// One player in the matching popup: avatar, name, rank badge and score, in their side's colour.
GameObject {
    id: card

    property color color: Theme.deepBlue
    readonly property alias info: info

    width: 380
    height: 600

    MatchUserInfoUI {
        id: info
        scoreText: score
        nameText: playerName
        rankImage: rank
        avatarImage: avatar
        avatarDatabase: Catalog.avatars
    }

    Panel {
        x: 60; y: 20; width: 260; height: 260
        color: card.color

        Picture { id: avatar; anchors { fill: parent; margins: 16 } }
    }
    Panel {
        y: 330; width: card.width; height: 100
        radius: 36
        color: card.color

        Label { id: playerName; anchors { fill: parent; margins: 22 } fontSize: 46; color: Theme.white }
    }
    Panel {
        x: 30; y: 460; width: 320; height: 130
        radius: 40
        color: Theme.sand

        Picture { id: rank; x: 12; y: 5; width: 120; height: 120 }
        Headline { id: score; x: 136; y: 22; width: 170; height: 90; fontSize: 72; color: Theme.gold }
    }
}
