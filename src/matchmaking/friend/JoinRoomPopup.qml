import QtQuick
import Kestrun.Assets
import Kestrun.Engine
import Kestrun.Matchmaking

// A friend's room, by the number that they passed on.
Popup {
    id: popup

    readonly property alias roomIdInput: input
    readonly property alias enterButton: enter

    name: "JoinRoomPopup"
    titleKey: "friend.join"
    cardHeight: 800
    // Closing it gives up the join, which hides it.
    hidesItself: false
    active: false

    Item {
        parent: popup.card
        anchors.fill: parent

        Label { x: 60; y: 130; width: 800; height: 70; fontSize: 44; textKey: "friend.join_hint" }
        Panel {
            x: 110; y: 230; width: 700; height: 200
            color: Theme.sand

            InputField {
                id: input
                name: "RoomIdInput"
                x: 30; y: 30; width: 640; height: 140
                fontSize: 100
                characterLimit: 12
                placeholderKey: "friend.number_placeholder"
                inputMethodHints: Qt.ImhDigitsOnly
                focusesWhenShown: true
            }
        }
        Button { id: enter; name: "EnterRoom"; x: 160; y: 520; width: 600; color: Theme.green; textKey: "friend.enter" }
    }
}
