import QtQuick
import Kestrun.Assets
import Kestrun.Engine
import Kestrun.Matchmaking

// A new friend room: its number to pass on, and how long it waits for the friend.
Popup {
    id: popup

    readonly property alias roomIdText: roomId
    readonly property alias copyButton: copy
    readonly property alias waitingText: waiting
    readonly property alias remainingText: remaining

    name: "CreateRoomPopup"
    titleKey: "friend.create"
    cardHeight: 960
    // The friend room closes itself, and its room with it.
    hidesItself: false
    active: false

    Item {
        parent: popup.card
        anchors.fill: parent

        Label { x: 60; y: 120; width: 800; height: 70; fontSize: 44; textKey: "friend.room_number" }
        Panel {
            x: 80; y: 210; width: 760; height: 230
            color: Theme.sand

            Headline { id: roomId; name: "RoomId"; x: 30; y: 35; width: 520; height: 160; fontSize: 130; color: Theme.gold }
            Button {
                id: copy
                name: "CopyRoomId"
                x: 560; y: 40; width: 170; height: 160
                color: Theme.blue
                icon: "icons/copy"
            }
        }
        Label { x: 60; y: 470; width: 800; height: 110; fontSize: 40; maximumLineCount: 2; textKey: "friend.share" }

        Label { id: waiting; name: "WaitingText"; x: 60; y: 620; width: 800; height: 80; fontSize: 52; color: Theme.deepBlue }
        Panel {
            x: 200; y: 740; width: 520; height: 140
            radius: 70
            color: Theme.deepBlue

            Picture { x: 22; y: 12; width: 112; height: 112; sprite: "icons/stopwatch" }
            Headline { id: remaining; name: "RemainingText"; x: 140; y: 28; width: 350; height: 84; fontSize: 58 }
        }
    }
}
