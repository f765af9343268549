import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// The date above the first message of a day.
GameObject {
    name: "ChatDay"
    width: parent ? parent.width : 860
    height: 84

    LobbyChatDayItemUI { dayText: day }

    Panel {
        anchors.centerIn: parent
        width: 300; height: 60
        radius: 30
        color: Theme.sand

        Label { id: day; anchors { fill: parent; margins: 6 } fontSize: 32 }
    }
}
