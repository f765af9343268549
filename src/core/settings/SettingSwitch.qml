import QtQuick
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Engine

// One setting: its picture and name, and the button that shows its state; a tap flips it.
GameObject {
    id: row

    property alias icon: picture.sprite
    property alias textKey: caption.textKey
    readonly property alias onButton: turnOn
    readonly property alias offButton: turnOff

    width: 840
    height: 150

    Picture { id: picture; x: 10; y: 20; width: 110; height: 110 }
    Label { id: caption; x: 140; y: 0; width: 440; height: 150; fontSize: 44; maximumLineCount: 2; horizontalAlignment: Text.AlignLeft }

    // Shown while the setting is off.
    Button { id: turnOn; name: row.name + "On"; x: 600; y: 0; width: 240; height: 150; color: Theme.disabled; fontSize: 58; textKey: "settings.off" }
    // Shown while it is on.
    Button { id: turnOff; name: row.name + "Off"; x: 600; y: 0; width: 240; height: 150; color: Theme.green; fontSize: 58; textKey: "settings.on" }
}
