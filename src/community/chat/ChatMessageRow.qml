import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// One message: the sender's avatar, name and time above the text. Whatever the text holds stays inside.
// A list that says `compact` gets one line of text and a smaller avatar.
GameObject {
    id: row

    readonly property bool compact: parent !== null && parent.compact === true
    readonly property real avatarSize: compact ? 84 : 108

    name: "ChatMessage"
    width: parent ? parent.width : 860
    height: Math.max(avatarSize + 40, text.y + text.height + (compact ? 14 : 22))
    clip: true

    LobbyChatMessageItemUI {}

    // Flat shapes: a full list redraws every row each time that one arrives.
    Rectangle {
        anchors { fill: parent; topMargin: 6; bottomMargin: 6 }
        radius: 36
        color: Theme.white
    }
    Rectangle {
        x: 14; y: 20; width: row.avatarSize; height: row.avatarSize
        radius: width / 2
        color: Theme.sand

        Picture { name: "Character"; anchors { fill: parent; margins: 8 } }
    }
    Label {
        name: "Text_Name"
        x: row.avatarSize + 30; y: row.compact ? 12 : 18
        width: row.width - x - (status.visible ? status.width + 40 : time.visible ? 150 : 30)
        height: row.compact ? 42 : 50
        fontFamily: Theme.anyScriptFont
        fontSize: row.compact ? 30 : 36
        color: Theme.deepBlue
        horizontalAlignment: Text.AlignLeft
    }
    Label {
        id: time
        name: "Text_Time"
        x: row.width - 150; y: 18; width: 124; height: 50
        fontFamily: Theme.anyScriptFont
        fontSize: 30
        color: Theme.disabled
        horizontalAlignment: Text.AlignRight
    }
    // In the time's place: a message of ours that the server has not taken yet.
    Label {
        id: status
        name: "Text_Status"
        active: false
        x: row.width - width - 26; y: row.compact ? 12 : 18; width: 300; height: row.compact ? 42 : 50
        fontFamily: Theme.anyScriptFont
        fontSize: 30
        color: Theme.deepRed
        horizontalAlignment: Text.AlignRight
    }
    Label {
        id: text
        name: "Text_Message"
        x: row.avatarSize + 30; y: row.compact ? 56 : 70
        width: row.width - x - 30
        fontFamily: Theme.anyScriptFont
        fontSize: row.compact ? 36 : 40
        maximumLineCount: row.compact ? 1 : 3
        horizontalAlignment: Text.AlignLeft
    }
}
