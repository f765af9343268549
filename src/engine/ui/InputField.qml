import QtQuick
import Kestrun.Assets
import Kestrun.Engine

InputFieldBase {
    id: field

    property alias placeholderKey: placeholder.textKey
    property int fontSize: 56
    property bool focusesWhenShown: false
    property alias inputMethodHints: editor.inputMethodHints

    height: fontSize * 2

    Panel { anchors.fill: parent; radius: 32; color: Theme.white }
    Label {
        id: placeholder
        anchors.fill: editor
        visible: !editor.displayText
        color: Theme.disabled
        fontSize: Math.min(field.fontSize, 56)
    }
    TextInput {
        id: editor
        anchors { fill: parent; leftMargin: 32; rightMargin: 32 }
        clip: true
        focus: field.focusesWhenShown && field.visible
        text: field.text
        maximumLength: field.characterLimit
        color: Theme.ink
        selectionColor: Theme.blue
        font { family: Theme.textFont; pixelSize: field.fontSize; bold: true }
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        cursorDelegate: Rectangle { width: 5; color: Theme.deepBlue; visible: editor.cursorVisible && editor.displayText }

        onTextEdited: field.text = text
        onAccepted: field.Submitted()
    }
}
