import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// A ribbon across the lobby on which the latest wins scroll by.
GameObject {
    name: "BattleWinTicker"
    width: 1080
    height: 68

    LobbyBattleWinTickerUI { messageText: line; clipFrame: frame }

    Rectangle {
        anchors.fill: parent
        color: "#e61f2433"
        border { width: 5; color: Theme.gold }
    }
    GameObject {
        id: frame
        anchors { fill: parent; margins: 6 }

        Label {
            id: line
            name: "BattleWinText"
            width: implicitWidth
            height: parent.height
            anchors.centerIn: parent
            fontSize: 38
            color: Theme.white
        }
    }
}
