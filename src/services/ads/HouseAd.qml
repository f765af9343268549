import QtQuick
import Kestrun.Assets
import Kestrun.Engine
import Kestrun.Services

// A full-screen house ad over everything, with its countdown and its close button.
GameObject {
    name: "HouseAd"
    anchors.fill: parent
    raycastTarget: true

    HouseAdScreen { closeButton: close; countdownText: countdown; rewardBadge: reward }

    Rectangle { anchors.fill: parent; color: Theme.blue }
    Picture { anchors.fill: parent; sprite: "backdrops/yard"; opacity: 0.5 }

    Panel {
        x: 40; y: 40; width: 150; height: 80; radius: 20
        color: Theme.deepBlue

        Headline { anchors.fill: parent; fontSize: 44; textKey: "ads.tag" }
    }
    Panel {
        x: 740; y: 30; width: 140; height: 140; radius: 70
        color: Theme.deepBlue
        visible: countdown.visible

        Headline { id: countdown; name: "HouseAdCountdown"; anchors.centerIn: parent; width: 120; fontSize: 80 }
    }
    Button { id: close; name: "HouseAdClose"; x: 910; y: 30; width: 130; height: 140; color: Theme.red; icon: "icons/close" }

    Picture { x: 90; y: 300; width: 900; height: 340; sprite: "logo" }
    Picture { x: 60; y: 700; width: 480; height: 480; sprite: "dogs/corgi_bark" }
    Picture { x: 540; y: 700; width: 480; height: 480; sprite: "dogs/bulldog_bark"; localScale: Qt.vector2d(-1, 1) }

    Panel {
        x: 70; y: 1200; width: 940; height: 460

        Headline { x: 30; y: 30; width: 880; fontSize: 80; color: Theme.deepBlue; textKey: "ads.house_title" }
        Label { x: 40; y: 140; width: 860; height: 300; fontSize: 42; maximumLineCount: 5; textKey: "ads.house_body" }
    }
    Panel {
        id: reward
        name: "HouseAdReward"
        x: 160; y: 1700; width: 760; height: 140
        color: Theme.green

        // What an ad network knows: the ad was seen to its end. What that gives is the game's to say.
        Headline { anchors { fill: parent; margins: 16 } fontSize: 64; textKey: "ads.watched" }
    }
}
