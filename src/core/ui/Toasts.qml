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
                // Dark on every background, the cream popups' included.
                color: Theme.ink
                outline: 6

                Label {
                    id: message
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 860)
                    richText: true
                    color: Theme.white
                    fontSize: 50
                    maximumLineCount: 3
                }
            }
        }
    }

    // Above the full-screen ads, which stand over the scene, and above every popup's field and caption,
    // below the banner's room. It grows upwards, so the toasts that remain stay put when the oldest goes.
    Column {
        id: stack
        parent: Stage.canvas
        z: 2
        anchors { bottom: parent.top; bottomMargin: -440 }
        width: parent.width
        spacing: 12
    }
}
