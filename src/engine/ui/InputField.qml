import QtQuick
import Kestrun.Assets
import Kestrun.Engine

InputFieldBase {
    id: field

    property alias placeholderKey: placeholder.textKey
    property int fontSize: 56
    property bool focusesWhenShown: false
    property alias inputMethodHints: editor.inputMethodHints
    property alias horizontalAlignment: editor.horizontalAlignment
    property string fontFamily: Theme.textFont

    height: fontSize * 2
    editor: editor

    Panel { anchors.fill: parent; radius: 32; color: field.interactable ? Theme.white : Theme.sand }
    Label {
        id: placeholder
        anchors.fill: editor
        visible: !editor.displayText && !editor.preeditText
        color: Theme.disabled
        fontSize: Math.min(field.fontSize, 56)
        minimumFontSize: Math.min(fontSize, 32)
        fontFamily: field.fontFamily
        horizontalAlignment: editor.horizontalAlignment
    }
    TextInput {
        id: editor
        anchors { fill: parent; leftMargin: 32; rightMargin: 32 }
        clip: true
        focus: field.focusesWhenShown && field.visible
        enabled: field.interactable
        readOnly: field.readOnly
        text: field.text
        // The field cuts at its limit itself, whole characters only.
        maximumLength: field.characterLimit + 2
        color: Theme.ink
        selectionColor: Theme.blue
        font { family: field.fontFamily; pixelSize: field.fontSize; bold: true }
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        cursorDelegate: Rectangle { width: 5; color: Theme.deepBlue; visible: editor.cursorVisible }

        onTextEdited: field.text = text
        onAccepted: field.Submitted()
    }
}
