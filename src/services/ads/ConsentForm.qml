import QtQuick
import Kestrun.Assets
import Kestrun.Engine
import Kestrun.Services

// Asked once on the first run, and again from the privacy options.
Popup {
    name: "ConsentForm"
    titleKey: "ads.consent_title"
    cardHeight: 1180
    closable: false

    HouseConsentForm { allowButton: allow; refuseButton: refuse }

    Item {
        parent: card

        Rectangle { x: 330; y: 120; width: 260; height: 260; radius: 130; color: Theme.sand }
        Picture { x: 365; y: 155; width: 190; height: 190; sprite: "icons/bone" }
        Label { x: 50; y: 390; width: 820; height: 440; fontSize: 40; maximumLineCount: 6; textKey: "ads.consent_text" }

        // One above the other, so that both answers read large in every language.
        Button { id: allow; name: "AllowAds"; x: 110; y: 850; width: 700; height: 150; color: Theme.green; fontSize: 60; textKey: "ads.consent_allow" }
        Button { id: refuse; name: "RefuseAds"; x: 210; y: 1020; width: 500; height: 120; color: Theme.blue; fontSize: 48; textKey: "ads.consent_refuse" }
    }
}
