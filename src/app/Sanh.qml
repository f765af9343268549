import QtQuick
import Kestrun.App
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Core
import Kestrun.Economy
import Kestrun.Engine
import Kestrun.Matchmaking

// The lobby.
GameObject {
    GameObject {
        name: "EventSystem"
        EventSystem {}
        InputModule {}
    }

    Picture { anchors.fill: parent; sprite: "backdrops/lobby" }

    // Below the banner ad's room at the top.
    Item {
        y: 180
        width: parent.width

        EnergyMeter { x: 660; y: 10 }
        PlayerCard { id: playerCard; x: 24; y: 12 }
        LobbyRank { x: 184; y: 82 }

        Picture { x: 252; y: 150; width: 575; height: 230; sprite: "logo" }
        Headline { x: 190; y: 386; width: 700; fontSize: 52; textKey: "lobby.tagline" }
    }

    Button {
        id: openLeaderboard
        name: "OpenLeaderboard"
        x: 44; y: 366; width: 120; height: 120
        icon: "icons/trophy"
    }
    Button {
        id: openSupporters
        name: "OpenSupporters"
        x: 44; y: 500; width: 120; height: 120
        color: Theme.red
        icon: "icons/heart"
    }

    Picture { x: 60; y: 885; width: 480; height: 480; sprite: "dogs/corgi_idle" }
    Picture { x: 540; y: 885; width: 480; height: 480; sprite: "dogs/bulldog_idle"; localScale: Qt.vector2d(-1, 1) }

    Button {
        id: pvp
        name: "PvP"
        x: 210
        y: 1450
        width: 660
        height: 210
        textKey: "lobby.battle"
        fontSize: 100
        icon: "icons/microphone"
    }
    Button {
        id: friends
        name: "FriendBattle"
        x: 290
        y: 1700
        width: 500
        height: 160
        color: Theme.blue
        textKey: "lobby.friends"
        fontSize: 64
        icon: "icons/friends"
    }

    Button {
        id: settingsButton
        name: "OpenSettings"
        x: 916; y: 366; width: 120; height: 120
        color: Theme.deepBlue
        icon: "icons/gear"
    }

    // Along the bottom edge, beneath everything but the popups.
    BattleWinTicker { y: 1852 }

    // Below the matchmaking popups, which may open over the mini chat.
    LobbyChat {}

    GameObject {
        name: "Matchmaking"

        PvpMatchmakingManager {
            id: quick
            pvpButton: pvp
            closeButton: matching.closeButton
            playMatchingPopup: matching
            localUserInfo: matching.localCard
            opponentUserInfo: matching.opponentCard
            lookingForOpponentText: matching.lookingText
            rankConfig: Catalog.ranks
        }
        FriendBattleManager {
            id: friend
            friendBattleButton: friends
            friendBattlePopup: friendPopup
            createRoomButton: friendPopup.createButton
            joinRoomButton: friendPopup.joinButton
            createRoomPopup: createPopup
            roomIdText: createPopup.roomIdText
            copyRoomIdButton: createPopup.copyButton
            waitingText: createPopup.waitingText
            remainingText: createPopup.remainingText
            joinRoomPopup: joinPopup
            roomIdInput: joinPopup.roomIdInput
            enterRoomButton: joinPopup.enterButton
            pvpMatchmakingManager: quick
        }
    }

    FriendBattlePopup { id: friendPopup }
    CreateRoomPopup {
        id: createPopup
        ButtonAction { button: createPopup.closeButton; target: friend; method: "CancelFriendRoom" }
    }
    JoinRoomPopup {
        id: joinPopup
        ButtonAction { button: joinPopup.closeButton; target: friend; method: "CancelFriendRoom" }
    }
    MatchingPopup { id: matching }
    GameObject {
        name: "Rankings"

        RankingPopupUI {
            avatarDatabase: Catalog.avatars
            rankConfig: Catalog.ranks
            popup: leaderboard
            top1Item: leaderboard.top1
            top2Item: leaderboard.top2
            top3Item: leaderboard.top3
            gridRoot: leaderboard.listRoot
            gridItemPrefab: Component { RankingRow {} }
            myRankingItem: leaderboard.myRow
            openPopupButton: openLeaderboard
            closePopupButton: leaderboard.closeButton
            secondClosePopupButton: leaderboard.secondCloseButton
        }
        ButtonAction { button: openSupporters; target: supporters.panel; method: "Open" }
    }
    LeaderboardPopup { id: leaderboard }
    SupportersPopup { id: supporters }
    // Over the rankings, whose rows open it.
    LobbyProfile { card: playerCard }


    GameObject {
        name: "Settings"

        ManagerSetting {
            openSettingsButton: settingsButton
            settingsPopup: settings
            turnSoundOnButton: settings.soundOn
            turnSoundOffButton: settings.soundOff
            turnBackupMicOnButton: settings.backupMicOn
            turnBackupMicOffButton: settings.backupMicOff
            turnBattleWinNotificationsOnButton: settings.notificationsOn
            turnBattleWinNotificationsOffButton: settings.notificationsOff
            turnMicrophoneOnButton: settings.microphoneOn
            turnMicrophoneOffButton: settings.microphoneOff
        }
        LocalizationLanguageSelectorUI {
            openButton: settings.languageButton
            popup: languages
            currentLanguageText: settings.languageText
            listParent: languages.listRoot
            listItemPrefab: Component { ChatLanguageRow {} }
        }
        PlayStoreReviewButton { reviewButton: settings.rateButton }
        ForceUpdateManager { updatePopup: update; storeButton: update.storeButton }
    }
    SettingsPopup { id: settings }
    LanguagePopup { id: languages }
    // Over every other popup: nothing else may be used while it stands.
    UpdatePopup { id: update }

    Toasts {}

    // The room connection's state, for a developer to switch on.
    GameObject {
        name: "RealtimeStatus"
        active: false
        x: 20; y: 20; width: 640; height: 560

        Rectangle { anchors.fill: parent; radius: 24; color: "#cc1f2433" }
        Label {
            anchors { fill: parent; margins: 24 }
            fontSize: 28
            color: Theme.white
            horizontalAlignment: Text.AlignLeft
            maximumLineCount: 14
            PhotonDebugPanel {}
        }
    }
}
