/*
 * Keeps one chat conversation per language and shows it in two lists, the popup's and the mini
 * chat's. A message, whether typed, received live or loaded from history, goes into the cache
 * first, and is drawn only if its channel is the selected language. Own messages also wait in the
 * outbox until the server has taken them, which gives each row its send state. Both lists are
 * rebuilt from the cache and share one set of drawn message keys, so they have to be cleared
 * together before a redraw.
 */
#pragma once

#include <QQmlComponent>
#include <QQueue>

#include "community/chat/chat_history_rules.h"
#include "community/chat/chat_language_tab_ui.h"
#include "community/chat/chat_languages.h"
#include "community/chat/chat_message_cache.h"
#include "community/chat/chat_transport.h"
#include "community/chat/keyboard_lift.h"
#include "community/chat/lobby_chat_message_item_ui.h"
#include "core/player/avatar_database.h"
#include "core/ui/chat_language_list_item_ui.h"
#include "core/ui/dong_popup_khi_click_nen_toi_ui.h"
#include "engine/scene_list.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_view.h"
#include "services/server_address.h"

namespace kestrun {

class LobbyPhotonChatManager;

/// Sits on the mini chat: a tap there opens the chat popup.
class MiniChatClickHandler : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    LobbyPhotonChatManager* Owner() const { return owner; }
    // The manager sets itself in Start and passes null in OnDestroy. With no owner a tap does
    // nothing.
    void SetOwner(LobbyPhotonChatManager* value) { owner = value; }

protected:
    void OnEnable() override;

private:
    // Becomes null by itself when the manager is destroyed, so a late tap finds no dangling
    // pointer.
    QPointer<LobbyPhotonChatManager> owner;
};

/// The lobby's chat: one conversation per language over the chosen realtime transport, its history and
/// saving over HTTP, the popup with its list and tabs, and the mini chat on the lobby screen.
class LobbyPhotonChatManager : public Behaviour, public ISharedPhotonChatListener {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlListProperty<kestrun::GameObject> languageTabObjects READ SceneTabObjects)
    Q_PROPERTY(QString channelName READ ChannelName WRITE SetChannelName)

public:
    // A function and not a constant, so that the base address is asked for at each call.
    static QString ChatMessagesUrl() { return ServerAddress::ApiBase() + "/chat_messages_v3.php"; }
    static QString ChatLanguagesUrl() { return ServerAddress::ApiBase() + "/chat_languages.php"; }
    static QString ChatBadWordsUrl() { return ServerAddress::ApiBase() + "/chat_bad_words.php"; }
    static QString ChatTransportConfigUrl() {
        return ServerAddress::ApiBase() + "/chat_transport_config.php";
    }
    static constexpr auto LanguagePrefsKey = ChatLanguages::LanguagePrefsKey;
    static constexpr auto DynamicLanguagePrefsKey = ChatLanguages::DynamicLanguagePrefsKey;
    // PayloadOf writes these keys and ParseMessage reads them. Changing one makes messages from
    // clients with the old key fall back to default values, and a message whose text key is not
    // found is dropped as blank.
    static constexpr auto MessageIdKey = "id";
    static constexpr auto MessageKey = "m";
    static constexpr auto NameKey = "n";
    static constexpr auto AvatarKey = "a";
    static constexpr auto UidKey = "u";
    static constexpr auto TimeKey = "t";
    static constexpr auto ChannelKey = "c";
    // Used for loading history, saving messages and loading the banned words.
    static constexpr int RequestTimeoutSeconds = 6;
    /// Any sender can add ids and days; ordinary chat stays far below these.
    static constexpr int MaxRenderedMessageIds = 4096;
    // Counts day rows only; message rows have their own bound in maxVisibleMessages.
    static constexpr int MaxDayRows = 120;

    // Popup
    REFERENCE(Button, openChatButton)
    REFERENCE(GameObject, chatPopup)
    REFERENCE(Button, closeButton)
    REFERENCE(Button, secondCloseButton)
    // Input
    REFERENCE(InputField, inputField)
    REFERENCE(Button, sendButton)
    FIELD(QString, emptyMessageToast)
    FIELD(int, maxMessageCharacters, 150)
    // Mobile Keyboard
    FIELD(bool, forceShowMobileInput, true)
    FIELD(bool, liftInputAboveMobileKeyboard, true)
    REFERENCE(GameObject, mobileKeyboardLiftTarget)
    FIELD(float, fallbackKeyboardScreenRatio, 0.42f)
    FIELD(float, keyboardPadding, 12)
    FIELD(float, keyboardLiftSpeed, 14)
    // List
    REFERENCE(QQuickItem, contentRoot)
    REFERENCE(QQmlComponent, messageItemPrefab)
    REFERENCE(QQmlComponent, dayItemPrefab)
    REFERENCE(ScrollView, scrollRect)
    FIELD(bool, preserveScrollWhenReadingOldMessages, true)
    FIELD(float, bottomAutoScrollThreshold, 0.08f)
    FIELD(bool, clearExistingContentOnStart, false)
    FIELD(int, maxVisibleMessages, 80)
    // Mini Chat
    REFERENCE(GameObject, miniChatRoot)
    REFERENCE(QQuickItem, miniContentRoot)
    FIELD(bool, clearMiniContentOnStart, true)
    FIELD(int, miniMaxVisibleMessages, 2)
    FIELD(bool, hideTimeInMiniChat, true)
    // Language Tabs
    REFERENCE(Button, moreLanguageButton)
    REFERENCE(GameObject, languageSettingsPopup)
    REFERENCE(QQuickItem, languageListRoot)
    REFERENCE(QQmlComponent, languageListItemPrefab)
    REFERENCE(DongPopupKhiClickNenToiUI, languagePopupClickCloser)
    FIELD(QString, chatLanguagesUrl, ChatLanguagesUrl())
    FIELD(bool, loadLanguagesFromServer, true)
    FIELD(int, dynamicTabIndex, 4)
    // Photon Chat
    FIELD(bool, connectOnStart, true)
    FIELD(bool, keepChatConnected, true)
    FIELD(float, reconnectCheckSeconds, 5)
    // Chat Transport
    FIELD(QString, chatTransportConfigUrl, ChatTransportConfigUrl())
    FIELD(bool, loadChatTransportConfigFromServer, true)
    // VPS History
    FIELD(QString, chatHistoryUrl, ChatMessagesUrl())
    FIELD(bool, loadServerHistoryOnStart, true)
    FIELD(bool, loadServerHistoryOnOpen, true)
    FIELD(bool, saveMessagesToServer, true)
    FIELD(int, serverHistoryLimit, 30)
    FIELD(float, serverHistoryOpenCooldownSeconds, 30)
    /// How often messages that found no server are tried again, besides whenever the chat comes back.
    FIELD(float, unsentRetrySeconds, 10)
    // Chat Filter
    FIELD(QString, chatBadWordsUrl, ChatBadWordsUrl())
    FIELD(bool, loadBadWordsFromServer, true)
    FIELD(bool, useCachedBadWords, true)
    // Data
    REFERENCE(AvatarDatabase, avatarDatabase)

    QList<QPointer<GameObject>> languageTabObjects{5};

    LobbyPhotonChatManager();

    Q_INVOKABLE void OpenChatPopup();
    Q_INVOKABLE void CloseChatPopup();
    // Sends what the input field holds, or does nothing but refresh the send button when the
    // player is banned.
    Q_INVOKABLE void SendCurrentInput();
    // Shows the message at once and saves it in the background. Blank text shows the toast, if one
    // is set, and sends nothing.
    void SendChatText(const QString& text);

    void SelectLanguage(const QString& key);
    void SelectExtraLanguage(const QString& key);
    void OpenLanguagePopup();
    void ApplyLanguageConfig(const ChatLanguageConfigResponse& config);
    // True only when a new load was started. A blank address, a running cooldown or a load already
    // under way for the same language gives false.
    bool RequestServerHistoryLoadForSelectedLanguage();
    bool RequestSingleServerHistoryLoad(const QString& key);

    // Gives plain, trimmed, shortened and masked text, or an empty string when nothing readable is
    // left.
    QString SanitizeMessage(const QString& text) const;
    LobbyChatMessageData ParseMessage(const QString& sender, const ChatMessage& rawMessage) const;
    // The way into cache and lists for live and typed messages. An empty optional, blank text or a
    // message the cache refuses changes nothing.
    void AddMessage(std::optional<LobbyChatMessageData> message);
    void ScrollToBottom();
    // Also forgets which messages were drawn, in both lists. Call ClearMiniContent with it before
    // drawing again.
    void ClearContent();
    void ClearMiniContent();

    QString ChannelName() const { return subscription.channel; }
    // Only stores the name; this call itself neither leaves nor joins a channel.
    void SetChannelName(const QString& value) { subscription.channel = value; }
    const QString& SelectedLanguageKey() const { return languages.selectedLanguageKey; }
    const QString& DynamicLanguageKey() const { return languages.dynamicLanguageKey; }
    const ChatLanguages& Languages() const { return languages; }
    const ChatMessageCache& Cache() const { return cache; }
    const ChatChannelSubscription& Subscription() const { return subscription; }
    const std::vector<QPointer<GameObject>>& SpawnedItems() const { return spawnedItems; }
    // Oldest first. An entry may be null if its row was destroyed by something other than this
    // class.
    const QQueue<QPointer<GameObject>>& MessageItemsOnly() const { return messageItemsOnly; }
    const QQueue<QPointer<GameObject>>& MiniMessageItemsOnly() const { return miniMessageItemsOnly; }
    /// Ours that the server has not taken, oldest first.
    std::vector<LobbyChatMessageData> UnsentMessages() const;
    const std::vector<QPointer<ChatLanguageTabUI>>& LanguageTabs() const { return languageTabs; }
    const std::vector<QPointer<ChatLanguageListItemUI>>& SpawnedLanguageItems() const {
        return spawnedLanguageItems;
    }
    bool IsLanguageContentRefreshRunning() const { return static_cast<bool>(languageContentRefreshRoutine); }

    // ISharedPhotonChatListener
    void OnSharedPhotonChatConnected() override;
    void OnSharedPhotonChatDisconnected() override;
    void OnSharedPhotonChatStateChange(int state) override;
    void OnSharedPhotonChatSubscribed(const QStringList& channels, const QList<bool>& results) override;
    void OnSharedPhotonChatUnsubscribed(const QStringList& channels) override;
    // Senders and messages are parallel lists, paired by index.
    void OnSharedPhotonChatMessages(const QString& channelName, const QStringList& senders,
                                    const QList<ChatMessage>& messages) override;
    void OnSharedPhotonChatDebugReturn(int level, const QString& message) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool isPaused) override;
    void OnDestroy() override;

private:
    ChatChannelSubscription::Settings TransportSettings() const;
    void ConnectChatAfterConfig();
    void SubscribeToChannel();
    void RefreshSendButtonState();
    // The bound handed to the cache with each stored message.
    int CacheCapacity() const;

    // Languages
    void InitializeLanguages();
    void RefreshLanguageTabs();
    static QString TabLabel(const ChatLanguageDefinition& language);
    void RebuildLanguageList();
    void MarkSelectedLanguageRows();
    void SwitchPhotonChannel(const QString& previous, const QString& next);
    void QueueSelectedLanguageContentRefresh();
    // Coroutines here take their parameters by value: a reference could dangle once the routine is
    // suspended and its caller has returned.
    Routine LanguageContentRefresh(int version, QString key);
    Routine LoadLanguageConfig();
    void RequestHistoryFallback();
    void UnregisterLanguagePopupRects();

    // Messages
    bool IsChatReady() const;
    // With saving off, messages skip the outbox, count as sent after a live publish, and cannot be
    // sent at all without one.
    bool IsSavingOff() const;
    void RenderMessageToActiveLists(const LobbyChatMessageData& message);
    void AddMessageToMainList(const LobbyChatMessageData& message);
    void AddDaySeparator(const QString& dayText);
    void AddMessageToMiniList(const LobbyChatMessageData& message);
    /// A row for the newest message of a list that holds at most `limit`.
    GameObject* TakeRow(QQueue<QPointer<GameObject>>& rows, int limit, QQuickItem& root);
    void RenderCachedMessagesForSelectedLanguage();
    void HideTemplates();
    void BoundRenderedMessageIds();

    // History
    Routine LoadServerHistoryRoutine(QString key);
    // Works on its own copy of the message and finds the outbox entry again by id after the reply,
    // because the outbox may have changed meanwhile.
    Routine SaveMessageToServer(LobbyChatMessageData message);
    static ChatPayloadMap PayloadOf(const LobbyChatMessageData& message);
    // Updates the outbox entry and the rows in both lists. An id that is not in the outbox is
    // ignored.
    void SetSendState(const QString& messageId, ChatSendState state);
    ChatSendState SendStateOf(const LobbyChatMessageData& message) const;
    void ShowSendState(const QQueue<QPointer<GameObject>>& rows, const QString& messageId,
                       ChatSendState state) const;
    // Touches only entries in the Waiting state, so a save still under way is not started a second
    // time.
    void ResendWaitingMessages();
    Routine RetryUnsentMessages();
    void InitializeChatBadWords();
    Routine LoadChatBadWords();
    void ReapplyChatBadWordsToCachedMessages();

    // Popup, mini chat and keyboard
    void ResolveMiniChatRoot();
    GameObject* MiniContentObject() const;
    void ConfigureInputField();
    void ClampInputText();
    void SetupKeyboardLiftTarget();
    bool IsInputFocused() const;
    float GetKeyboardLiftCanvasUnits() const;
    void UpdateMobileKeyboardLift();
    bool IsListAtBottom() const;
    ChatScrollPosition NoteScrollPosition() const;
    void RestoreScrollPosition(const ChatScrollPosition& noted);
    void QueueScrollPositionRestore(ChatScrollPosition noted);
    Routine ScrollRestore(ChatScrollPosition noted);

    QQmlListProperty<GameObject> SceneTabObjects();

    // Message rows and day rows of the main list, in the order shown. AddDaySeparator relies on
    // that order to find the oldest day.
    std::vector<QPointer<GameObject>> spawnedItems;
    // The message rows of the main list alone, oldest at the head, so that TakeRow can reuse them
    // in turn.
    QQueue<QPointer<GameObject>> messageItemsOnly;
    QQueue<QPointer<GameObject>> miniMessageItemsOnly;
    // Keys of messages already drawn, shared by both lists. Cleared in ClearContent and cut down
    // by BoundRenderedMessageIds.
    QSet<QString> renderedMessageIds;
    // What the lists are rebuilt from after a history load or a change of the banned words.
    ChatMessageCache cache;
    ChatHistoryRules history;
    struct Outgoing {
        LobbyChatMessageData message;
        ChatSendState state;
        // Set by the first resend, so that the notice about an unsent message appears once per
        // message and not after each failed retry.
        bool retried = false;
    };
    // Own messages in the order they were sent, added only when saving is on. An entry leaves when
    // its state becomes Sent; a refused one stays and keeps its mark, but is not sent again.
    std::vector<Outgoing> outbox;
    // Not empty while a retry is waiting, which keeps a second one from starting beside it.
    RoutineHandle unsentRetryRoutine;
    // Goes together with loadingServerHistoryLanguage: both are set when a load starts and cleared
    // when it ends or gives way to another.
    RoutineHandle serverHistoryLoadRoutine;
    RoutineHandle scrollRestoreRoutine;
    RoutineHandle languageContentRefreshRoutine;
    // The day of the last message drawn in the main list. Empty after clearing, so the next
    // message gets a day row.
    QString lastDayLabel;
    // Has to match the day rows in spawnedItems, since it decides when the oldest is removed.
    int dayRowCount = 0;
    QString loadingServerHistoryLanguage;
    ChatChannelSubscription subscription;
    QVector2D liftTargetBaseAnchoredPosition;
    // Tells whether the resting position has been recorded; a position of zero is valid and cannot
    // serve as the sign.
    bool hasLiftTargetBasePosition = false;
    ChatLanguages languages;
    std::vector<QPointer<ChatLanguageListItemUI>> spawnedLanguageItems;
    std::vector<QPointer<GameObject>> languagePopupExclusionRects;
    std::vector<QPointer<ChatLanguageTabUI>> languageTabs;
    bool languageListPoolInitialized = false;
    bool rebuildingLanguageList = false;
    int languageContentRefreshVersion = 0;
    // Connections made in Start, cut in OnDestroy.
    std::vector<QMetaObject::Connection> bindings;
};

}  // namespace kestrun
