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
    height: 100

    LobbyRankUI {
        rankConfig: Catalog.ranks
        scoreTextPrimary: score
        rankProgressSlider: progress
        currentRankImage: current
        nextRankImage: next
        rankNameText: rankName
    }

    Panel { anchors.fill: parent; radius: 30; outline: 5; color: "#cc1f2433" }
    Picture { id: current; x: 6; y: 4; width: 62; height: 62 }
    Headline { id: score; x: 72; y: 0; width: 128; height: 40; fontSize: 30; color: Theme.gold }
    Slider { id: progress; x: 78; y: 44; width: 116; height: 14; outline: 3 }
    Picture { id: next; x: 204; y: 6; width: 56; height: 56 }
    // The whole width, so that every language's rank name stays legible.
    Label { id: rankName; x: 10; y: 64; width: 246; height: 32; fontSize: 24; minimumFontSize: 24; color: Theme.white }
}
