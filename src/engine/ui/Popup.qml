import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// A titled card over the dimmed scene. Its content takes `card` as its parent.
GameObject {
    id: popup

    property alias titleKey: title.textKey
    property alias cardHeight: card.height
    property alias closable: close.visible
    property alias hidesItself: closer.hidesPopup
    readonly property alias card: card
    readonly property alias closeButton: close

    anchors.fill: parent
    raycastTarget: true

    PopupCloser { id: closer; closeButton: close; panel: card }

    Rectangle { anchors.fill: parent; color: Theme.dim }
    Panel {
        id: card
        anchors.centerIn: parent
        width: 920

        Panel {
            x: 130; y: -70; width: 660; height: 150
            color: Theme.deepBlue
            // Part of the card: a tap on it closes nothing.
            raycastTarget: true

            Headline { id: title; anchors { fill: parent; margins: 24 } fontSize: 80 }
        }
        Button {
            id: close
            name: popup.name + "Close"
            x: 824; y: -56; width: 130; height: 140
            color: Theme.red
            icon: "icons/close"
        }
    }
}
