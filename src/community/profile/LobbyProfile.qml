import QtQuick
import Kestrun.Community
import Kestrun.Core
import Kestrun.Engine

// The profile, name and avatar popups of the lobby, and what ties them to the player's card.
GameObject {
    id: lobbyProfile

    property PlayerCard card

    name: "LobbyProfile"
    anchors.fill: parent

    PlayerProfilePopupUI {
        id: profile
        avatarDatabase: Catalog.avatars
        rankConfig: Catalog.ranks
        popup: profilePopup
        avatarImage: profilePopup.avatarImage
        avatarButton: profilePopup.avatarButton
        nameText: profilePopup.nameText
        changeNameButton: profilePopup.changeNameButton
        playerNameChangeUI: nameChange
        avatarSelectionUI: avatars
        currentRankImage: profilePopup.currentRankImage
        currentRankText: profilePopup.currentRankText
        currentScoreText: profilePopup.currentScoreText
        pvpMatchesText: profilePopup.pvpMatchesText
        friendMatchesText: profilePopup.friendMatchesText
        leaderboardRankText: profilePopup.leaderboardRankText
        highestRankImage: profilePopup.highestRankImage
        highestRankText: profilePopup.highestRankText
        accountAgeText: profilePopup.accountAgeText
        chatMessagesText: profilePopup.chatMessagesText
    }
    PlayerNameChangeUI {
        id: nameChange
        openPopupPanel: lobbyProfile.card ? lobbyProfile.card.namePanel : null
        currentNameText: lobbyProfile.card ? lobbyProfile.card.nameText : null
        changeNamePopup: namePopup
        nameInput: namePopup.input
        characterCountText: namePopup.counter
        confirmButton: namePopup.confirmButton
        profilePopup: profile
    }
    AvatarSelectionUI {
        id: avatars
        avatarDatabase: Catalog.avatars
        popup: avatarPopup
        openPopupButton: lobbyProfile.card ? lobbyProfile.card.avatarButton : null
        confirmButton: avatarPopup.confirmButton
        gridRoot: avatarPopup.grid
        avatarItemPrefab: Component { AvatarCell {} }
        currentAvatarImage: lobbyProfile.card ? lobbyProfile.card.avatarImage : null
        profilePopup: profile
    }

    ProfilePopup { id: profilePopup }
    NameChangePopup { id: namePopup }
    AvatarPopup { id: avatarPopup }
}
