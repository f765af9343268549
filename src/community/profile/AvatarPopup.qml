import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// Every avatar in a grid; the confirm key shows only while the chosen one is new.
Popup {
    id: popup

    readonly property alias grid: grid
    readonly property alias confirmButton: confirm

    name: "AvatarPopup"
    titleKey: "avatar.title"
    cardHeight: 1080
    active: false

    Item {
        parent: popup.card
        anchors.fill: parent

        Flickable {
            x: 30; y: 110; width: 860; height: 680
            clip: true
            contentHeight: grid.height + 40
            boundsBehavior: Flickable.StopAtBounds

            // Room above the first row for the check marks.
            Grid { id: grid; x: 20; y: 24; columns: 4; spacing: 20 }
        }
        Button {
            id: confirm
            name: "AvatarConfirm"
            x: 160; y: 830; width: 600; height: 170
            color: Theme.green
            fontSize: 66
            textKey: "avatar.confirm"
        }
    }
}
