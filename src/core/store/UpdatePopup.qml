import QtQuick
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Engine

// A build that the server no longer accepts: the only way on is the store.
Popup {
    id: popup

    readonly property alias storeButton: store

    name: "UpdatePopup"
    titleKey: "update.title"
    cardHeight: 820
    closable: false
    active: false

    Item {
        parent: popup.card
        anchors.fill: parent

        Picture { x: 360; y: 110; width: 200; height: 200; sprite: "icons/update" }
        Label { x: 50; y: 330; width: 820; height: 240; fontSize: 44; maximumLineCount: 3; textKey: "update.body" }
        Button { id: store; name: "UpdateStoreButton"; x: 160; y: 600; width: 600; height: 170; color: Theme.green; fontSize: 66; textKey: "update.button" }
    }
}
