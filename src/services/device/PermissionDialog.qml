import QtQuick
import Kestrun.Assets
import Kestrun.Engine
import Kestrun.Services

Popup {
    name: "PermissionDialog"
    titleKey: "permission.title"
    cardHeight: 1140
    closable: false

    PermissionPrompt { allowButton: allow; denyButton: deny; neverButton: never }

    Item {
        parent: card

        Rectangle { x: 330; y: 130; width: 260; height: 260; radius: 130; color: Theme.sand }
        Picture { x: 365; y: 165; width: 190; height: 190; sprite: "icons/microphone" }
        Label { x: 50; y: 400; width: 820; height: 320; fontSize: 42; maximumLineCount: 4; textKey: "permission.microphone" }

        Button { id: allow; name: "Allow"; x: 110; y: 740; width: 700; color: Theme.green; textKey: "permission.allow" }
        Button { id: deny; name: "Deny"; x: 50; y: 960; width: 300; height: 130; color: Theme.blue; fontSize: 48; textKey: "permission.deny" }
        Button { id: never; name: "Never"; x: 374; y: 960; width: 496; height: 130; color: Theme.blue; fontSize: 48; textKey: "permission.never" }
    }
}
