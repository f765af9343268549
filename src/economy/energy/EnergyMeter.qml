import QtQuick
import Kestrun.Assets
import Kestrun.Economy
import Kestrun.Engine

// The energy, with the time until the next point hanging below it.
GameObject {
    name: "Energy"
    width: 380
    height: 170

    LobbyEnergyManager { energyText: amount; recoveryTimeText: countdown; watchAdButton: watchAd }

    // Watching one to its end gives energy.
    Button {
        id: watchAd
        name: "WatchAd"
        x: -200; y: 6; width: 180; height: 150
        color: Theme.green
        icon: "icons/watch_ad"
    }

    Panel {
        x: 120; y: 70; width: 220; height: 100
        radius: 30

        Label { id: countdown; x: 16; y: 40; width: 188; height: 52; fontSize: 36 }
    }
    Panel {
        x: 50; y: 10; width: 330; height: 100
        radius: 50
        color: Theme.deepBlue

        Headline { id: amount; x: 70; y: 8; width: 240; height: 84; fontSize: 68 }
    }
    Picture { x: -10; y: -16; width: 150; height: 150; sprite: "inline/Enegry" }
}
