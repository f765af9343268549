import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// One row of a ranking: place, avatar, name with rank, and the score in a gold pill. Long names are
// elided and long numbers shrink, so nothing leaves its box.
GameObject {
    id: row

    property color color: Theme.white
    readonly property alias item: item

    name: "RankingRow"
    width: parent ? parent.width : 840
    height: 132

    RankingItemUI {
        id: item
        rankNumberText: place
        avatarImage: avatar
        playerNameText: playerName
        rankLogoImage: rankLogo
        rankNameText: rankName
        scoreText: score
    }

    // Flat shapes: a scrolled list redraws every row in sight.
    Rectangle {
        anchors { fill: parent; topMargin: 6; bottomMargin: 6 }
        radius: 36
        color: row.color
    }
    Headline { id: place; x: 8; y: 26; width: 116; height: 80; fontSize: 54; color: Theme.blue }
    Rectangle {
        x: 128; y: 16; width: 100; height: 100
        radius: width / 2
        color: Theme.sand

        Picture { id: avatar; anchors { fill: parent; margins: 8 } }
    }
    Label {
        id: playerName
        x: 244; y: 14; width: row.width - 244 - 262; height: 54
        fontFamily: Theme.anyScriptFont
        fontSize: 40
        horizontalAlignment: Text.AlignLeft
    }
    Picture { id: rankLogo; x: 244; y: 70; width: 46; height: 46 }
    Label {
        id: rankName
        x: 298; y: 70; width: row.width - 298 - 262; height: 46
        fontSize: 30
        color: Theme.deepBlue
        horizontalAlignment: Text.AlignLeft
    }
    Panel {
        x: row.width - 250; y: 26; width: 236; height: 80
        radius: 40
        color: Theme.gold

        Headline { id: score; anchors { fill: parent; leftMargin: 16; rightMargin: 16 } fontSize: 50 }
    }
}
