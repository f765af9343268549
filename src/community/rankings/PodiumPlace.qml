import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// One place of the podium. The step and its medal stay; the player on top shows once the leaderboard
// has come.
Item {
    id: place

    property int number: 1
    property color color: Theme.gold
    property real stepHeight: 200
    readonly property alias item: item

    width: 280
    height: 520

    Panel {
        id: step
        y: place.height - place.stepHeight
        width: place.width
        height: place.stepHeight + Theme.radius
        color: place.color

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 30; topMargin: 14 }
            height: 12
            radius: 6
            color: Theme.shine
        }
        Picture {
            id: medal
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10; width: 76; height: 88
            sprite: "rankings/medal_" + place.number
        }
        // The place's number while nobody stands on it.
        Item {
            anchors.fill: medal
            visible: !player.visible

            Headline { y: 30; width: parent.width; height: 48; fontSize: 36; text: place.number }
        }
    }

    GameObject {
        id: player
        name: "Podium" + place.number
        width: place.width
        height: place.height - place.stepHeight

        RankingItemUI {
            id: item
            rankNumberText: rankNumber
            avatarImage: avatar
            playerNameText: playerName
            rankLogoImage: rankLogo
            rankNameText: rankName
            scoreText: score
        }

        // On the medal of the step beneath.
        Headline {
            id: rankNumber
            x: (place.width - width) / 2; y: player.height + 40; width: 76; height: 48
            fontSize: 36
        }
        Picture {
            anchors.horizontalCenter: avatarFrame.horizontalCenter
            y: avatarFrame.y - 56; width: 120; height: 72
            visible: place.number === 1
            sprite: "rankings/crown"
        }
        Panel {
            id: avatarFrame
            anchors.horizontalCenter: parent.horizontalCenter
            y: playerName.y - height - 4
            width: place.number === 1 ? 140 : 128
            height: width
            radius: width / 2
            color: place.color

            Picture { id: avatar; anchors { fill: parent; margins: 14 } }
        }
        Label {
            id: playerName
            x: 8; y: rankName.y - height; width: place.width - 16; height: 52
            fontFamily: Theme.anyScriptFont
            fontSize: 38
        }
        Label {
            id: rankName
            x: 8; y: pill.y - height - 2; width: place.width - 16; height: 36
            fontSize: 28
            color: Theme.deepBlue
        }
        Panel {
            id: pill
            x: 20; y: player.height - height - 10; width: place.width - 40; height: 76
            radius: 38
            color: Theme.paper

            Picture { id: rankLogo; x: 10; y: 6; width: 64; height: 64 }
            Headline {
                id: score
                anchors { fill: parent; leftMargin: rankLogo.visible ? 80 : 16; rightMargin: 16 }
                fontSize: 46
                color: Theme.gold
            }
        }
    }
}
