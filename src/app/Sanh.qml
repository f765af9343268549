import QtQuick
import Kestrun.App
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Economy
import Kestrun.Engine

// The lobby.
GameObject {
    GameObject {
        name: "EventSystem"
        EventSystem {}
        InputModule {}
    }

    Picture { anchors.fill: parent; sprite: "backdrops/lobby" }

    EnergyMeter { x: 660; y: 50 }

    Picture { x: 90; y: 220; width: 900; height: 360; sprite: "logo" }
    Headline { x: 190; y: 540; width: 700; fontSize: 72; textKey: "lobby.tagline" }

    Picture { x: 60; y: 885; width: 480; height: 480; sprite: "dogs/corgi_idle" }
    Picture { x: 540; y: 885; width: 480; height: 480; sprite: "dogs/bulldog_idle"; localScale: Qt.vector2d(-1, 1) }

    Button {
        name: "PvP"
        x: 210
        y: 1490
        width: 660
        height: 210
        textKey: "lobby.battle"
        fontSize: 100
        icon: "icons/microphone"

        BotBattleButton { botName: "Bruno"; avatarId: "avatar_02"; strength: 15 }
    }

    Toasts {}
}
