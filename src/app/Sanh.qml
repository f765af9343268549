import QtQuick
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Engine

// The lobby.
GameObject {
    GameObject {
        name: "EventSystem"
        EventSystem {}
        InputModule {}
    }

    Picture { anchors.fill: parent; sprite: "backdrops/lobby" }

    Picture { x: 90; y: 300; width: 900; height: 360; sprite: "logo" }
    Picture { x: 50; y: 850; width: 480; height: 480; sprite: "dogs/corgi_idle" }
    Picture { x: 550; y: 850; width: 480; height: 480; sprite: "dogs/bulldog_idle"; localScale: Qt.vector2d(-1, 1) }

    Toasts {}
}
