import QtQuick
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Engine

// Goes last in a scene, above everything else.
GameObject {
    anchors.fill: parent

    ManagerThongBao {
        toastContainer: stack
        toastItemPrefab: Component {
            Panel {
                name: "Toast"
                x: (stack.width - width) / 2
                width: message.width + 112
                height: message.height + 52
                radius: 56

                Label {
                    id: message
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 860)
                    richText: true
                    fontSize: 50
                    maximumLineCount: 3
                }
            }
        }
    }

    // It grows upwards, so the toasts that remain stay put when the oldest one goes.
    Column {
        id: stack
        anchors { bottom: parent.top; bottomMargin: -800 }
        width: parent.width
        spacing: 12
    }
}
