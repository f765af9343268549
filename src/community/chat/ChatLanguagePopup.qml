import QtQuick
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Engine

// More languages, over the chat. A tap beside the card closes it.
GameObject {
    id: popup

    readonly property alias listRoot: list.stack
    readonly property alias closer: closer

    name: "ChatLanguagePopup"
    anchors.fill: parent
    active: false

    DongPopupKhiClickNenToiUI { id: closer; danhSachVungLoaiTru: [card] }
    // Escape closes it before the chat beneath.
    PopupCloser {}

    Rectangle { anchors.fill: parent; color: Theme.dim }
    Panel {
        id: card
        name: "ChatLanguageCard"
        anchors.centerIn: parent
        width: 760
        height: 1400

        Panel {
            x: 100; y: -70; width: 560; height: 150
            color: Theme.deepBlue

            Headline { anchors { fill: parent; margins: 24 } fontSize: 72; textKey: "chat.languages" }
        }
        ScrollView {
            id: list
            name: "ChatLanguageList"
            x: 40; y: 110; width: 680; height: 1250
        }
    }
}
