import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// A chunky key that sinks when it is pressed.
ButtonBase {
    id: button

    property color color: Theme.gold
    property alias textKey: caption.textKey
    property alias fontSize: caption.fontSize
    property alias icon: picture.sprite

    readonly property color shade: interactable ? color : Theme.disabled
    readonly property real depth: 18

    width: 620
    height: 170

    Panel {
        anchors { fill: parent; topMargin: button.depth }
        color: Qt.darker(button.shade, 1.35)
    }
    Panel {
        y: button.pressed ? button.depth - 4 : 0
        width: button.width
        height: button.height - button.depth
        color: button.pressed ? Qt.darker(button.shade, 1.08) : button.shade

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 34; topMargin: 18 }
            visible: caption.text
            height: 14
            radius: 7
            color: Theme.shine
        }
        Picture {
            id: picture
            x: caption.text ? 44 : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            width: sprite ? height : 0
            height: parent.height * 0.66
        }
        Headline {
            id: caption
            anchors { left: picture.right; right: parent.right; rightMargin: 44; verticalCenter: parent.verticalCenter }
            fontSize: 76
        }
    }
}
