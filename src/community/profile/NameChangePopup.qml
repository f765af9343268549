import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Engine

// A new name: the field, how long it is, what it may hold and the key that asks for it.
Popup {
    id: popup

    readonly property alias input: input
    readonly property alias counter: counter
    readonly property alias confirmButton: confirm

    name: "NameChangePopup"
    titleKey: "name.title"
    cardHeight: 700
    active: false

    Item {
        parent: popup.card
        anchors.fill: parent

        InputField {
            id: input
            name: "NameInput"
            x: 50; y: 130; width: 820; height: 130
            fontSize: 54
            fontFamily: Theme.anyScriptFont
            placeholderKey: "name.placeholder"
        }
        Label {
            id: counter
            name: "NameCounter"
            x: 560; y: 280; width: 310; height: 56
            fontSize: 38
            color: Theme.deepBlue
            horizontalAlignment: Text.AlignRight
        }
        Label {
            x: 50; y: 280; width: 500; height: 110
            fontSize: 32
            minimumFontSize: 24
            maximumLineCount: 2
            color: Theme.deepBlue
            horizontalAlignment: Text.AlignLeft
            textKey: "name.rules"
        }
        Button {
            id: confirm
            name: "NameConfirm"
            x: 160; y: 450; width: 600; height: 170
            color: Theme.green
            fontSize: 66
            textKey: "name.confirm"
        }
    }
}
