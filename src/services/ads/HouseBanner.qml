import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// A house banner; the network gives it its size and place.
GameObject {
    name: "HouseBanner"
    width: 1080
    height: 168

    Panel { anchors.fill: parent; radius: 24; color: Theme.gold }
    Picture {
        x: 16; anchors.verticalCenter: parent.verticalCenter
        width: parent.height - 32; height: width
        sprite: "avatars/avatar_01"
    }
    Label {
        anchors { left: parent.left; right: tag.left; verticalCenter: parent.verticalCenter; leftMargin: parent.height; rightMargin: 16 }
        height: parent.height - 16
        fontSize: 36
        maximumLineCount: 3
        textKey: "ads.banner"
    }
    Panel {
        id: tag
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 20 }
        width: 150; height: 60; radius: 16
        color: Theme.deepBlue

        Headline { anchors { fill: parent; leftMargin: 8; rightMargin: 8 } fontSize: 34; textKey: "ads.tag" }
    }
}
