import QtQuick
import Kestrun.Assets
import Kestrun.Community
import Kestrun.Core
import Kestrun.Engine

// The lobby's chat: the mini chat and its button on the lobby screen, the chat popup and its
// more-languages popup.
GameObject {
    id: chat

    name: "LobbyChat"
    anchors.fill: parent

    LobbyPhotonChatManager {
        openChatButton: open
        chatPopup: popup
        closeButton: popup.closeButton
        inputField: popup.input
        sendButton: popup.sendButton
        mobileKeyboardLiftTarget: popup.inputPanel
        contentRoot: popup.list.stack
        messageItemPrefab: Component { ChatMessageRow {} }
        dayItemPrefab: Component { ChatDayRow {} }
        scrollRect: popup.list
        miniChatRoot: mini
        miniContentRoot: mini.content
        languageTabObjects: popup.tabObjects
        moreLanguageButton: popup.moreButton
        languageSettingsPopup: languages
        languageListRoot: languages.listRoot
        languageListItemPrefab: Component { ChatLanguageRow {} }
        languagePopupClickCloser: languages.closer
        avatarDatabase: Catalog.avatars
    }

    MiniChat { id: mini; x: 40; y: 630 }
    Button {
        id: open
        name: "OpenChat"
        x: 880; y: 660; width: 160; height: 170
        color: Theme.blue
        icon: "icons/chat"
    }

    ChatPopup { id: popup }
    ChatLanguagePopup { id: languages }
}
