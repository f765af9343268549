import QtQuick
import Kestrun.Assets
import Kestrun.Core
import Kestrun.Engine

// The player's three switches, the microphone's permission, the interface's language and the store's rating.
Popup {
    id: popup

    readonly property alias soundOn: soundSwitch.onButton
    readonly property alias soundOff: soundSwitch.offButton
    readonly property alias backupMicOn: micSwitch.onButton
    readonly property alias backupMicOff: micSwitch.offButton
    readonly property alias notificationsOn: notificationSwitch.onButton
    readonly property alias notificationsOff: notificationSwitch.offButton
    readonly property alias microphoneOn: microphoneSwitch.onButton
    readonly property alias microphoneOff: microphoneSwitch.offButton
    readonly property alias languageButton: language
    readonly property alias languageText: languageName
    readonly property alias rateButton: rate

    name: "SettingsPopup"
    titleKey: "settings.title"
    // The rating button is gone where there is no store.
    cardHeight: rows.height + 180
    active: false

    Column {
        id: rows
        parent: popup.card
        x: 40; y: 120
        spacing: 24

        SettingSwitch { id: soundSwitch; name: "Sound"; icon: "icons/speaker"; textKey: "settings.sound" }
        SettingSwitch { id: microphoneSwitch; name: "Microphone"; icon: "icons/microphone"; textKey: "settings.microphone" }
        SettingSwitch { id: micSwitch; name: "BackupMic"; icon: "icons/microphone"; textKey: "settings.backup_mic" }
        SettingSwitch { id: notificationSwitch; name: "Notifications"; icon: "icons/megaphone"; textKey: "settings.notifications" }

        Item {
            width: 840; height: 150

            Picture { x: 10; y: 20; width: 110; height: 110; sprite: "icons/globe" }
            Label { x: 140; y: 0; width: 320; height: 150; fontSize: 44; maximumLineCount: 2; horizontalAlignment: Text.AlignLeft; textKey: "settings.language" }
            Button {
                id: language
                name: "LanguageButton"
                x: 480; y: 0; width: 360; height: 150
                color: Theme.blue

                Label {
                    id: languageName
                    x: 24; y: 0; width: parent.width - 48; height: parent.height - parent.depth
                    fontFamily: Theme.anyScriptFont
                    fontSize: 46
                    minimumFontSize: 30
                    color: Theme.white
                }
            }
        }
        Button {
            id: rate
            name: "RateButton"
            x: 70; width: 700; height: 160
            color: Theme.gold
            fontSize: 50
            icon: "icons/star"
            textKey: "settings.rate"
        }
    }
}
