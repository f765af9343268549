import QtQuick
import Kestrun.Assets
import Kestrun.Battle
import Kestrun.Engine

GameObject {
    readonly property alias ui: result

    component Side: Item {
        property bool won
        property int change
        readonly property alias rank: rank
        readonly property alias playerName: playerName
        readonly property alias points: points

        width: 400
        height: 470

        Rectangle { anchors.fill: parent; radius: Theme.radius; color: won ? Theme.glow : Theme.sand }
        Picture { id: rank; x: 85; y: 26; width: 230; height: 230 }
        Label { id: playerName; x: 20; y: 264; width: 360 }
        Headline { id: points; x: 20; y: 326; width: 360; fontSize: 104; color: change > 0 ? Theme.green : change < 0 ? Theme.red : Theme.white }
    }

    anchors.fill: parent

    GameResultUI {
        id: result
        resultPopup: popup
        resultText: title
        localRankImage: local.rank
        opponentRankImage: opponent.rank
        localPointChangeText: local.points
        opponentPointChangeText: opponent.points
        localNameText: local.playerName
        opponentNameText: opponent.playerName
        localPowerText: localPower
        opponentPowerText: opponentPower
        localPowerSlider: power
        noticeText: notice
        backToLobbyButton: back
    }

    GameObject {
        id: popup
        name: "ResultPopup"
        anchors.fill: parent
        active: false
        raycastTarget: true

        Rectangle { anchors.fill: parent; color: Theme.dim }
        Picture { x: 40; y: -10; width: 1000; height: 500; sprite: result.showsWin ? "result/confetti" : "" }

        Panel {
            x: 80
            y: 500
            width: 920
            height: 1100

            Picture { x: -30; y: -130; width: 980; height: 260; sprite: result.showsWin ? "result/win" : "result/lose" }
            Headline { id: title; x: 150; y: -112; width: 620; height: 170; fontSize: 140 }

            Side { id: local; x: 44; y: 150; won: result.showsWin; change: result.localPointChange }
            Side { id: opponent; x: 476; y: 150; won: !result.showsWin; change: result.opponentPointChange }

            GameObject {
                active: result.counts
                Label { id: localPower; x: 56; y: 664; width: 190; fontSize: 60; color: Theme.deepBlue; horizontalAlignment: Text.AlignLeft }
                Label { x: 250; y: 678; width: 420; minimumFontSize: 30; textKey: "result.bark_power" }
                Label { id: opponentPower; x: 674; y: 664; width: 190; fontSize: 60; color: Theme.deepRed; horizontalAlignment: Text.AlignRight }
                Slider { id: power; x: 44; y: 760; width: 832; fillColor: Theme.blue; trackColor: Theme.red }
            }
            Label { id: notice; name: "ResultNotice"; x: 44; y: 640; width: 832; height: 200; active: !result.counts; maximumLineCount: 2; minimumFontSize: 36; fontSize: 52; color: Theme.deepRed }

            Button { id: back; name: "BackToLobby"; x: 110; y: 880; width: 700; color: Theme.green; textKey: "result.back"; fontSize: 68 }
        }
    }
}
