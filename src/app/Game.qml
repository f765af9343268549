import QtQuick
import Kestrun.Assets
import Kestrun.Battle
import Kestrun.Core
import Kestrun.Engine

// The battle.
GameObject {
    GameObject {
        name: "EventSystem"
        EventSystem {}
        InputModule {}
    }

    GameObject {
        name: "Battle"

        BarkMicDetector { id: detector }
        GameBattleManager {
            leftPlayerSlot: localDog.slot
            rightPlayerSlot: opponentDog.slot
            avatarDatabase: Catalog.avatars
            localAvatarImage: localPlate.avatar
            opponentAvatarImage: opponentPlate.avatar
            countdownText: countdown
            battleTimerText: timer
            rightFillImage: localShare
            resultUI: result.ui
            rankConfig: Catalog.ranks
            // Nose to nose.
            ending.ramImpactOffset: 260
        }
        MicrophoneNotice { detector: detector; countdown: countdown; panel: hint; messageText: hintText }
    }

    // Larger than the screen, so that shaking it shows no edge.
    Picture { name: "Nen"; anchors { fill: parent; margins: -20 } sprite: "backdrops/yard" }

    PlayerSlot {
        id: opponentDog
        name: "OpponentDog"
        x: 600; y: 1056
        breed: "bulldog"
        facing: -1
        nameText: opponentPlate.nameText
        effectLayer: effects
    }
    PlayerSlot {
        id: localDog
        name: "LocalDog"
        x: 80; y: 1056
        breed: "corgi"
        nameText: localPlate.nameText
        effectLayer: effects
    }
    GameObject { id: effects; name: "Effects" }

    // It bleeds in from the edges only, so the dogs stay in view however hard it flashes.
    Picture {
        name: "PanelGlow"
        anchors { fill: parent; margins: -80 }
        sprite: "barks/glow"
        oversampling: 0.6
        active: false
    }

    PlayerPlate { id: localPlate; x: 40; y: 50; color: Theme.deepBlue }
    PlayerPlate { id: opponentPlate; x: 620; y: 50; color: Theme.deepRed; onRight: true }

    Item {
        x: 440; y: 24; width: 200; height: 200

        Picture { anchors.fill: parent; sprite: "icons/stopwatch"; visible: timer.visible }
        Headline { id: timer; name: "Timer"; x: 34; y: 62; width: 132; height: 104; fontSize: 84; active: false }
        Headline { y: 50; width: 200; fontSize: 110; color: Theme.gold; textKey: "battle.versus"; visible: !timer.visible }
    }

    Picture {
        x: 40; y: 330; width: 1000; height: 100
        sprite: "bar/opponent"

        Picture { id: localShare; name: "Bar"; anchors.fill: parent; sprite: "bar/local"; fillAmount: 0.5 }
        Picture {
            x: Math.max(20, Math.min(parent.width * localShare.fillAmount, parent.width - 20)) - width / 2
            y: -22; width: 144; height: 144
            sprite: "icons/bone"
        }
    }

    Headline {
        id: countdown
        name: "Countdown"
        x: 290; y: 520; width: 500; height: 440
        fontSize: 460
        color: Theme.gold
        active: false
    }

    Panel {
        id: hint
        name: "Hint"
        x: 50; y: 1510; width: 980; height: 230
        active: false

        Picture { x: 30; y: 65; width: 100; height: 100; sprite: "icons/microphone" }
        Label { id: hintText; name: "HintText"; x: 140; width: 810; height: parent.height; fontSize: 38; maximumLineCount: 3 }
    }

    ResultPopup { id: result }
    Toasts {}
}
