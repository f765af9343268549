import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Core
import Kestrun.Engine

// Those who support the game, each with the amount given.
Popup {
    id: popup

    readonly property alias panel: panel
    readonly property alias listRoot: list.stack

    name: "SupportersPopup"
    titleKey: "supporters.title"
    cardHeight: 1560
    active: false

    SupportRankingPanel {
        id: panel
        avatarDatabase: Catalog.avatars
        rankConfig: Catalog.ranks
        supportRankingGridRoot: list.stack
        supportRankingItemPrefab: Component { RankingRow {} }
    }

    Item {
        parent: popup.card
        anchors.fill: parent

        Picture { x: 400; y: 96; width: 120; height: 120; sprite: "icons/heart" }
        Rectangle { x: 30; y: 230; width: 860; height: 1290; color: Theme.sand }
        ScrollView {
            id: list
            name: "SupportersList"
            x: 40; y: 236; width: 840; height: 1278
        }
        Label {
            x: 80; y: 700; width: 760; height: 120
            visible: list.stack.visibleChildren.length === 0
            fontSize: 48
            maximumLineCount: 2
            color: Theme.deepBlue
            textKey: "supporters.empty"
        }
    }
}
