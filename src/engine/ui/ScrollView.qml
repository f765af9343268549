import QtQuick
import Kestrun.Assets
import Kestrun.Engine

// Rows stacked from the top, dragged and flicked; what lies outside is clipped.
ScrollViewBase {
    id: view

    readonly property alias stack: stack

    viewport: flick
    content: stack

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: stack.height
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        Item { id: stack; width: flick.width }
    }
    Rectangle {
        anchors { right: parent.right; rightMargin: 6 }
        visible: flick.contentHeight > flick.height
        y: flick.visibleArea.yPosition * view.height
        width: 12
        height: Math.max(flick.visibleArea.heightRatio * view.height, 40)
        radius: 6
        color: Theme.shine
    }
}
