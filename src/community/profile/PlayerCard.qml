import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// The player in the lobby's top left corner: the avatar and the name, each of which opens the own
// profile. The rank widget sits below the name.
GameObject {
    id: card

    readonly property alias avatarButton: avatar
    readonly property alias avatarImage: avatarPicture
    readonly property alias namePanel: namePanel
    readonly property alias nameText: playerName

    name: "LobbyPlayerCard"
    width: 426
    height: 150

    ButtonBase {
        id: avatar
        name: "LobbyAvatar"
        width: 150
        height: 150

        Panel { anchors { fill: parent; topMargin: 10 } radius: 40; color: Qt.darker(Theme.deepBlue, 1.35) }
        Panel {
            y: avatar.pressed ? 8 : 0
            width: avatar.width
            height: avatar.height - 10
            radius: 40
            color: Theme.blue

            Picture { id: avatarPicture; anchors { fill: parent; margins: 14 } }
        }
    }
    ButtonBase {
        id: namePanel
        name: "LobbyName"
        x: 160; y: 4; width: 266; height: 60

        Panel { anchors { fill: parent; topMargin: 6 } radius: 26; color: Qt.darker(Theme.sand, 1.35) }
        Panel {
            y: namePanel.pressed ? 5 : 0
            width: namePanel.width
            height: namePanel.height - 6
            radius: 26
            color: Theme.white

            Label {
                id: playerName
                name: "LobbyNameText"
                anchors { fill: parent; leftMargin: 18; rightMargin: 18 }
                fontFamily: Theme.anyScriptFont
                fontSize: 32
                minimumFontSize: 24
                color: Theme.deepBlue
            }
        }
    }
}
