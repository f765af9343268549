import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// A language tab of the chat popup; the selected one is gold.
GameObject {
    id: tab

    width: 167
    height: 110

    ChatLanguageTabUI {}

    Panel {
        anchors.fill: parent
        anchors.topMargin: tab.pressed ? 8 : 0
        radius: 30
        color: Theme.blue
    }
    Panel {
        name: "Focus"
        anchors.fill: parent
        anchors.topMargin: tab.pressed ? 8 : 0
        radius: 30
        color: Theme.gold
    }
    Label {
        anchors { fill: parent; margins: 6; topMargin: tab.pressed ? 14 : 6 }
        fontFamily: Theme.anyScriptFont
        fontSize: 28
        minimumFontSize: 24
        color: Theme.ink
    }
}
