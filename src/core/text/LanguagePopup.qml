import QtQuick
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Engine

// Every language of the interface; the chosen one has a check.
Popup {
    id: popup

    readonly property alias listRoot: list.stack

    name: "LanguagePopup"
    titleKey: "language.title"
    cardHeight: 1500
    active: false

    ScrollView {
        id: list
        parent: popup.card
        name: "LanguageList"
        x: 40; y: 110; width: 840; height: 1350
    }
}
