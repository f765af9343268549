import QtQuick
import Kestrun.Assets
import Kestrun.Engine
import Kestrun.Matchmaking

// Both players of a match: the local one at once, the opponent once found, and a search until then.
Popup {
    id: popup

    readonly property alias localCard: local.info
    readonly property alias opponentCard: opponent.info
    readonly property alias lookingText: looking

    name: "Play_Matching"
    titleKey: "matchmaking.title"
    cardHeight: 860
    // The quick match decides when it may close.
    hidesItself: false
    active: false

    Item {
        parent: popup.card
        anchors.fill: parent

        MatchUserCard { id: local; name: "LocalCard"; x: 50; y: 110; color: Theme.deepBlue }
        MatchUserCard { id: opponent; name: "OpponentCard"; x: 490; y: 110; color: Theme.deepRed }

        // The opponent's place while nobody is there.
        Item {
            x: 490; y: 110; width: 380; height: 600
            visible: looking.visible

            Panel {
                x: 60; y: 20; width: 260; height: 260
                color: Theme.disabled

                Picture { anchors { fill: parent; margins: 16 } sprite: "matchmaking/unknown" }
            }
            Item {
                id: lens
                x: 190; y: 170; width: 170; height: 170

                Picture { anchors.fill: parent; sprite: "matchmaking/search" }

                SequentialAnimation on x {
                    running: lens.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: 190; to: 30; duration: 900; easing.type: Easing.InOutSine }
                    NumberAnimation { from: 30; to: 190; duration: 900; easing.type: Easing.InOutSine }
                }
                SequentialAnimation on rotation {
                    running: lens.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: 12; to: -12; duration: 900; easing.type: Easing.InOutSine }
                    NumberAnimation { from: -12; to: 12; duration: 900; easing.type: Easing.InOutSine }
                }
            }
            Panel {
                y: 330; width: 380; height: 100
                radius: 36
                color: Theme.disabled

                Headline { anchors { fill: parent; margins: 14 } fontSize: 70; text: "? ? ?" }
            }
            Panel {
                x: 30; y: 460; width: 320; height: 130
                radius: 40
                color: Theme.sand

                Picture { x: 12; y: 5; width: 120; height: 120; sprite: "ranks/puppy"; color: Theme.disabled }
                Headline { x: 136; y: 22; width: 170; height: 90; fontSize: 72; color: Theme.disabled; text: "?" }
            }
        }

        Headline { x: 380; y: 180; width: 160; height: 130; fontSize: 100; color: Theme.gold; textKey: "battle.versus" }

        Label {
            id: looking
            name: "LookingText"
            x: 60; y: 730; width: 800; height: 100
            fontSize: 50
            color: Theme.ink
        }
    }
}
