import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Core
import Kestrun.Engine

// The player's score and rank in the lobby: the current rank's badge, the score over the rank's name and
// the way to the next rank, whose badge waits at the end.
GameObject {
    id: widget

    name: "LobbyRank"
    width: 266
    height: 80

    LobbyRankUI {
        rankConfig: Catalog.ranks
        scoreTextPrimary: score
        rankProgressSlider: progress
        currentRankImage: current
        nextRankImage: next
        rankNameText: rankName
    }

    Panel { anchors.fill: parent; radius: 30; outline: 5; color: "#cc1f2433" }
    Picture { id: current; x: 4; y: 4; width: 72; height: 72 }
    Headline { id: score; x: 80; y: 0; width: 120; height: 40; fontSize: 30; color: Theme.gold }
    Label { id: rankName; x: 80; y: 37; width: 120; height: 22; fontSize: 19; color: Theme.white }
    Slider { id: progress; x: 84; y: 60; width: 112; height: 14; outline: 3 }
    Picture { id: next; x: 204; y: 12; width: 56; height: 56 }
}
