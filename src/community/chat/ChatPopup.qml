import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// The whole chat: language tabs, the messages of the chosen language and the line to write in.
Popup {
    id: popup

    readonly property list<GameObject> tabObjects: [tab0, tab1, tab2, tab3, tab4]
    readonly property alias moreButton: more
    readonly property alias list: list
    readonly property alias input: input
    readonly property alias sendButton: send
    readonly property alias inputPanel: inputPanel

    name: "ChatPopup"
    titleKey: "chat.title"
    cardHeight: 1640
    // The chat decides when it closes.
    hidesItself: false
    active: false

    Item {
        parent: popup.card
        anchors.fill: parent

        Row {
            x: 30; y: 110
            spacing: 6

            ChatLanguageTab { id: tab0; name: "ChatTab0" }
            ChatLanguageTab { id: tab1; name: "ChatTab1" }
            ChatLanguageTab { id: tab2; name: "ChatTab2" }
            ChatLanguageTab { id: tab3; name: "ChatTab3" }
            ChatLanguageTab { id: tab4; name: "ChatTab4" }
        }
        Button {
            id: more
            name: "ChatMoreLanguages"
            // In the card's other top corner, so that the five tabs have the whole width.
            x: -34; y: -56; width: 130; height: 140
            color: Theme.green
            icon: "icons/globe"
        }

        // Square and opaque, so that a redrawn list does not redraw what lies beneath it.
        Rectangle {
            x: 30; y: 250; width: 860; height: 1160
            color: Theme.sand
        }
        ScrollView {
            id: list
            name: "ChatList"
            x: 40; y: 258; width: 840; height: 1144
            spacing: 6
        }
        Label {
            name: "ChatEmpty"
            x: 100; y: 700; width: 720; height: 240
            visible: list.stack.visibleChildren.length === 0
            fontSize: 44
            maximumLineCount: 3
            color: Theme.deepBlue
            textKey: "chat.empty_channel"
        }

        GameObject {
            id: inputPanel
            name: "ChatInputPanel"
            x: 0; y: 1430; width: 920; height: 180

            Panel { anchors { fill: parent; leftMargin: 18; rightMargin: 18 } radius: 40; color: Theme.deepBlue }
            InputField {
                id: input
                name: "ChatInput"
                x: 44; y: 26; width: 660; height: 128
                fontSize: 44
                fontFamily: Theme.anyScriptFont
                horizontalAlignment: TextInput.AlignLeft
                placeholderKey: "chat.placeholder"
            }
            Button {
                id: send
                name: "ChatSend"
                x: 722; y: 14; width: 160; height: 150
                color: Theme.gold
                icon: "icons/send"
            }
        }
    }
}
