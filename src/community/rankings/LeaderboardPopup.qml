import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Core
import Kestrun.Engine

// The best players: the podium for places 1 to 3, the list from place 4 and the player's own row.
Popup {
    id: popup

    readonly property alias top1: first.item
    readonly property alias top2: second.item
    readonly property alias top3: third.item
    readonly property alias listRoot: list.stack
    readonly property alias list: list
    readonly property alias myRow: mine.item
    readonly property alias secondCloseButton: done

    name: "LeaderboardPopup"
    titleKey: "leaderboard.title"
    cardHeight: 1720
    active: false


    Item {
        parent: popup.card
        anchors.fill: parent

        // A glow behind the winner.
        Rectangle {
            x: 340; y: 120; width: 240; height: 240
            radius: 120
            color: Theme.glow
            opacity: 0.6
        }
        PodiumPlace { id: second; x: 30; y: 130; number: 2; color: Theme.blue; stepHeight: 135 }
        PodiumPlace { id: first; x: 320; y: 130; number: 1; color: Theme.gold; stepHeight: 180 }
        PodiumPlace { id: third; x: 610; y: 130; number: 3; color: Theme.deepRed; stepHeight: 100 }

        // Square and opaque, so that a scrolled list does not redraw what lies beneath it.
        Rectangle { x: 30; y: 650; width: 860; height: 680; color: Theme.sand }
        ScrollView {
            id: list
            name: "LeaderboardList"
            x: 40; y: 656; width: 840; height: 668
        }

        // Loading, failed or empty: the player always learns which.
        Label {
            name: "LeaderboardStatus"
            active: false
            x: 80; y: 780; width: 760; height: 300
            fontSize: 44
            maximumLineCount: 4
            color: Theme.deepBlue
        }

        RankingRow { id: mine; name: "MyRanking"; x: 40; y: 1346; width: 840; color: Theme.glow }

        Button {
            id: done
            name: "LeaderboardDone"
            x: 230; y: 1500; width: 460; height: 160
            color: Theme.blue
            textKey: "leaderboard.close"
            fontSize: 64
        }
    }
}
