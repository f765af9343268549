import QtQuick
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Engine

// A language of the more-languages list, with a check on the chosen one.
GameObject {
    id: row

    width: parent ? parent.width : 700
    height: 120

    ChatLanguageListItemUI {}

    Panel {
        anchors { fill: parent; topMargin: row.pressed ? 14 : 8; bottomMargin: 8; leftMargin: 6; rightMargin: 24 }
        radius: 34
        color: Theme.white
    }
    Panel {
        name: "Focus"
        anchors { fill: parent; topMargin: row.pressed ? 14 : 8; bottomMargin: 8; leftMargin: 6; rightMargin: 24 }
        radius: 34
        color: Theme.glow
    }
    GameObject {
        name: "ImageText"
        x: 40; y: 8; width: row.width - 160; height: row.height - 16

        Label { anchors.fill: parent; fontFamily: Theme.anyScriptFont; fontSize: 44; horizontalAlignment: Text.AlignLeft }
    }
    Picture { name: "Check"; x: row.width - 128; y: 25; width: 70; height: 70; sprite: "icons/check" }
}
