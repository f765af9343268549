import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// The newest two messages on the lobby screen; a tap opens the chat.
GameObject {
    id: mini

    readonly property alias content: content

    name: "MiniChat"
    width: 820
    height: 276
    raycastTarget: true

    Panel { anchors.fill: parent; radius: 40; color: "#cc1f2433" }
    Column {
        id: content
        readonly property bool compact: true
        anchors { fill: parent; margins: 12 }
        spacing: 4
    }
    Label {
        anchors { fill: parent; margins: 30 }
        visible: content.visibleChildren.length === 0
        fontSize: 38
        maximumLineCount: 2
        color: "#ccffffff"
        textKey: "chat.empty"
    }
}
