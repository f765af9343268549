import QtQuick
import Kestrun.Assets
import Kestrun.Engine
import Kestrun.Matchmaking

// The first friend popup: make a room, or go into a friend's.
Popup {
    id: popup

    readonly property alias createButton: create
    readonly property alias joinButton: join

    name: "FriendBattlePopup"
    titleKey: "friend.title"
    cardHeight: 960
    active: false

    Item {
        parent: popup.card
        anchors.fill: parent

        Picture { x: 335; y: 110; width: 250; height: 250; sprite: "icons/friends" }

        Button { id: create; name: "CreateRoom"; x: 110; y: 400; width: 700; color: Theme.green; fontSize: 66; textKey: "friend.create" }
        Label { x: 80; y: 585; width: 760; height: 60; fontSize: 38; textKey: "friend.create_hint" }

        Button { id: join; name: "JoinRoom"; x: 110; y: 680; width: 700; color: Theme.blue; fontSize: 66; textKey: "friend.join" }
        Label { x: 80; y: 865; width: 760; height: 60; fontSize: 38; textKey: "friend.join_hint" }
    }
}
