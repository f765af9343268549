/*
 * Runs the lobby chat around its messages: start and teardown, the realtime subscription, the
 * popup, the mini chat, the on-screen keyboard and the scroll position. Start wires the buttons
 * and the input field to their methods, then connects and asks for languages or history, while
 * Update keeps the subscription going and moves the panel with the keyboard. A connect callback
 * leads to SubscribeToChannel, and a loss leads to a reset of the subscription. A scroll position
 * has to be noted before rows are added, because restoring it needs the content height from before
 * the change.
 */
#include "community/chat/lobby_photon_chat_manager.h"

#include <QGuiApplication>
#include <QInputMethod>

#include "core/player/match_player_data.h"
#include "core/realtime/photon_debug_log.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "engine/log.h"
#include "engine/maths.h"
#include "services/chat/chat_client.h"

namespace kestrun {

void MiniChatClickHandler::OnEnable() {
    // Without being a raycast target the object would not receive the tap that raises Clicked.
    Object().SetRaycastTarget(true);
    ListenWhileEnabled(&Object(), &GameObject::Clicked, [this] {
        // The owner is checked at the time of the tap, since the manager may have let go of this
        // handler or been destroyed by then.
        if (owner) owner->OpenChatPopup();
    });
}

LobbyPhotonChatManager::LobbyPhotonChatManager() : subscription(*this, *this) {
    subscription.channel = ChatLanguages::GlobalKey;
    // The channel is read when the callback runs, so the log names the current channel and not the
    // one set in the constructor.
    subscription.onSubscribing = [this] { PhotonDebugLog::Log("Chat subscribing: " + subscription.channel); };
}

ChatChannelSubscription::Settings LobbyPhotonChatManager::TransportSettings() const {
    // Built anew for each call, so a changed field counts from the next call on.
    return {chatTransportConfigUrl, loadChatTransportConfigFromServer, keepChatConnected,
            reconnectCheckSeconds};
}

void LobbyPhotonChatManager::ConnectChatAfterConfig() {
    subscription.ConnectAfterConfig(TransportSettings());
}

void LobbyPhotonChatManager::SubscribeToChannel() {
    subscription.SubscribeToChannel(TransportSettings());
}

void LobbyPhotonChatManager::Awake() {
    chatHistoryUrl = ChatHistoryRules::NormalizeSerializedServerUrls(chatHistoryUrl, ChatMessagesUrl());
    BannerAdPopupBlocker::EnsureOn(chatPopup);
    SetActive(chatPopup, false);
    SetActive(languageSettingsPopup, false);
    ResolveMiniChatRoot();
}

// The order matters: the word filter is prepared before any message can be drawn, and the lists
// are cleared before connecting or loading, so that clearing cannot wipe rows those steps bring.
void LobbyPhotonChatManager::Start() {
    InitializeChatBadWords();
    InitializeLanguages();

    const auto bind = [this](Button* button, void (LobbyPhotonChatManager::*operation)()) {
        // A button missing from the scene is skipped. Each connection is kept so that OnDestroy
        // can cut it.
        if (button) bindings.push_back(connect(button, &Button::Clicked, this, operation));
    };
    bind(openChatButton, &LobbyPhotonChatManager::OpenChatPopup);
    bind(closeButton, &LobbyPhotonChatManager::CloseChatPopup);
    bind(secondCloseButton, &LobbyPhotonChatManager::CloseChatPopup);
    bind(sendButton, &LobbyPhotonChatManager::SendCurrentInput);
    bind(moreLanguageButton, &LobbyPhotonChatManager::OpenLanguagePopup);

    ResolveMiniChatRoot();
    if (GameObject* miniObject = MiniContentObject()) {
        // An existing handler is reused, because a second one on the same object would open the
        // popup twice for one tap.
        auto* handler = miniObject->Get<MiniChatClickHandler>();
        (handler ? *handler : miniObject->Add<MiniChatClickHandler>()).SetOwner(this);
    }

    if (inputField) {
        ConfigureInputField();
        SetupKeyboardLiftTarget();
        // Submitting from the keyboard bypasses SendCurrentInput, which is why SendChatText checks
        // the ban again itself.
        bindings.push_back(connect(inputField, &InputField::Submitted, this,
                                   [this] { SendChatText(inputField ? inputField->Text() : QString()); }));
        bindings.push_back(
            connect(inputField, &InputField::textChanged, this, &LobbyPhotonChatManager::ClampInputText));
    }

    if (clearExistingContentOnStart) ClearContent();
    if (clearMiniContentOnStart) ClearMiniContent();
    HideTemplates();

    if (connectOnStart) ConnectChatAfterConfig();
    // With server languages on, no history is requested here even if loadServerHistoryOnStart is
    // set; LoadLanguageConfig runs instead.
    if (loadLanguagesFromServer) {
        StartRoutine(LoadLanguageConfig());
    } else if (loadServerHistoryOnStart) {
        RequestServerHistoryLoadForSelectedLanguage();
    }
}

void LobbyPhotonChatManager::Update() {
    subscription.ResubscribeIfConnected(TransportSettings());
    subscription.KeepAlive(TransportSettings());
    UpdateMobileKeyboardLift();
    // Polled each frame because the ban can change at any time, for instance through the reply to
    // a saved message.
    RefreshSendButtonState();
}

void LobbyPhotonChatManager::OnApplicationPause(bool isPaused) {
    // Only the return to the foreground matters: the connection may have dropped while the
    // application was paused, so it connects and subscribes again.
    if (isPaused) return;
    ConnectChatAfterConfig();
    SubscribeToChannel();
}

void LobbyPhotonChatManager::OnDestroy() {
    // The list is emptied before the connections are cut, so none can be cut twice.
    for (const auto& binding : std::exchange(bindings, {})) disconnect(binding);
    if (GameObject* miniObject = MiniContentObject()) {
        auto* handler = miniObject->Get<MiniChatClickHandler>();
        // The handler is released only if it still points here; another manager may have taken it
        // over through SetOwner.
        if (handler && handler->Owner() == this) handler->SetOwner(nullptr);
    }
    UnregisterLanguagePopupRects();
    languageContentRefreshRoutine.Stop();
    ChatTransport::UnregisterListener(this);
}

void LobbyPhotonChatManager::RefreshSendButtonState() {
    if (sendButton) sendButton->SetInteractable(!MatchPlayerData::IsPlayerBanned());
}

int LobbyPhotonChatManager::CacheCapacity() const {
    // The cache must hold at least what the list shows and what one history load asks for, and
    // never fewer than 10. With the defaults this is the largest of 10, 80 and 30, so 80.
    return std::max({10, maxVisibleMessages, serverHistoryLimit});
}

QQmlListProperty<GameObject> LobbyPhotonChatManager::SceneTabObjects() {
    return SceneList(this, languageTabObjects);
}

// Listener

void LobbyPhotonChatManager::OnSharedPhotonChatConnected() {
    PhotonDebugLog::Log("Realtime Chat connected");
    SubscribeToChannel();
}

void LobbyPhotonChatManager::OnSharedPhotonChatDisconnected() {
    subscription.Reset();
    PhotonDebugLog::Log("Realtime Chat disconnected");
}

void LobbyPhotonChatManager::OnSharedPhotonChatStateChange(int state) {
    PhotonDebugLog::Log("Realtime Chat state: " + ToString(static_cast<ChatClient::State>(state)));
}

void LobbyPhotonChatManager::OnSharedPhotonChatSubscribed(const QStringList& channels,
                                                          const QList<bool>& results) {
    const bool subscribed = subscription.ApplySubscribed(channels, results);
    PhotonDebugLog::Log("Realtime Chat subscribed: " + channels.join(","));
    // The chat is back: what found no server goes out now.
    if (subscribed) ResendWaitingMessages();
}

void LobbyPhotonChatManager::OnSharedPhotonChatUnsubscribed(const QStringList& /*channels*/) {
    subscription.Reset();
}

void LobbyPhotonChatManager::OnSharedPhotonChatDebugReturn(int level, const QString& message) {
    // Other levels are dropped without a trace; only messages at exactly ErrorLevel reach the log.
    if (level == ErrorLevel) LogWarning("[Realtime Chat] " + message);
}

// Popup, mini chat and keyboard

void LobbyPhotonChatManager::OpenChatPopup() {
    // Begin is paired with End in CloseChatPopup; a new way to close the popup has to call End
    // too.
    BannerAdPopupBlocker::Begin(chatPopup);
    SetActive(chatPopup, true);
    ConfigureInputField();
    SetupKeyboardLiftTarget();
    ConnectChatAfterConfig();
    SubscribeToChannel();
    // Opening the popup repeatedly does not load each time: the cooldown in
    // RequestSingleServerHistoryLoad turns down requests that come too soon.
    if (loadServerHistoryOnOpen) RequestServerHistoryLoadForSelectedLanguage();
    ScrollToBottom();
}

void LobbyPhotonChatManager::CloseChatPopup() {
    BannerAdPopupBlocker::End(chatPopup);
    SetActive(chatPopup, false);
    // Put back at once, so the panel does not reopen partly lifted.
    if (mobileKeyboardLiftTarget && hasLiftTargetBasePosition)
        mobileKeyboardLiftTarget->SetAnchoredPosition(liftTargetBaseAnchoredPosition);
}

// Walks up from the mini list's root to the nearest GameObject, and gives null when there is no
// root or no such parent.
GameObject* LobbyPhotonChatManager::MiniContentObject() const {
    // A layout item in between carries no behaviours: the object that holds it stands for it.
    QQuickItem* item = miniContentRoot;
    while (item && !qobject_cast<GameObject*>(item)) item = item->parentItem();
    return qobject_cast<GameObject*>(item);
}

void LobbyPhotonChatManager::ResolveMiniChatRoot() {
    // A root set in the scene wins; the object found from the content is only a substitute.
    // Running this again is harmless.
    if (!miniChatRoot) miniChatRoot = MiniContentObject();
    SetActive(miniChatRoot, true);
}

void LobbyPhotonChatManager::ConfigureInputField() {
    if (!inputField) return;
    // A desktop has no phone's own input line to show, only the on-screen keyboard.
    if (forceShowMobileInput) inputField->SetHideSoftKeyboard(false);
    // The floor of 1 is the same in ClampInputText and SanitizeMessage; keep the three alike, or
    // the field accepts text that sending cuts.
    inputField->SetCharacterLimit(std::max(1, maxMessageCharacters));
    inputField->SetInteractable(true);
    inputField->SetReadOnly(false);
}

void LobbyPhotonChatManager::ClampInputText() {
    if (inputField) inputField->ClampText(std::max(1, maxMessageCharacters));
}

void LobbyPhotonChatManager::SetupKeyboardLiftTarget() {
    if (!liftInputAboveMobileKeyboard || !inputField) return;
    if (!mobileKeyboardLiftTarget) mobileKeyboardLiftTarget = inputField->Parent();
    // The resting position is recorded once. Recording it again on a later opening could take a
    // lifted position for the resting one, and the panel would creep upwards.
    if (mobileKeyboardLiftTarget && !hasLiftTargetBasePosition) {
        liftTargetBaseAnchoredPosition = mobileKeyboardLiftTarget->AnchoredPosition();
        hasLiftTargetBasePosition = true;
    }
}

bool LobbyPhotonChatManager::IsInputFocused() const {
    // Either sign is enough, since the keyboard can be visible while the field does not report
    // focus.
    return inputField && (inputField->IsFocused() || QGuiApplication::inputMethod()->isVisible());
}

float LobbyPhotonChatManager::GetKeyboardLiftCanvasUnits() const {
    const float keyboardHeight =
        static_cast<float>(QGuiApplication::inputMethod()->keyboardRectangle().height());
    const KeyboardLift::Settings settings{fallbackKeyboardScreenRatio, keyboardPadding, keyboardLiftSpeed};
    return KeyboardLift::GetKeyboardLiftCanvasUnits(settings, keyboardHeight,
                                                    static_cast<float>(App().stage.height()),
                                                    static_cast<float>(App().stage.CanvasScale()));
}

void LobbyPhotonChatManager::UpdateMobileKeyboardLift() {
    if (!liftInputAboveMobileKeyboard || !mobileKeyboardLiftTarget || !hasLiftTargetBasePosition) return;
    // A desktop shows no keyboard, and the fallback would lift the panel over nothing.
    const bool lifts = chatPopup && chatPopup->IsActiveInHierarchy() && IsInputFocused() &&
                       KeyboardLift::DeviceShowsKeyboard();
    // Measured from the resting position and not from the current one, so the lift does not add up
    // over frames. With a base y of 20 and a lift of 300 the target is 320 on each frame, and 20
    // again once the focus is gone.
    const float wantedY = liftTargetBaseAnchoredPosition.y() + (lifts ? GetKeyboardLiftCanvasUnits() : 0);
    const KeyboardLift::Settings settings{fallbackKeyboardScreenRatio, keyboardPadding, keyboardLiftSpeed};
    // Real time is used, so the panel's movement does not depend on the game's time scale.
    mobileKeyboardLiftTarget->SetAnchoredPosition(KeyboardLift::Step(
        settings, mobileKeyboardLiftTarget->AnchoredPosition(), wantedY, App().time.realDelta));
}

bool LobbyPhotonChatManager::IsListAtBottom() const {
    if (!preserveScrollWhenReadingOldMessages || !scrollRect) return true;
    // Position 0 is the bottom. With the threshold of 0.08 a list at 0.05 still follows new
    // messages, while one at 0.2 keeps its place.
    return scrollRect->VerticalNormalizedPosition() <= Clamp01(bottomAutoScrollThreshold);
}

// Call this before adding rows: the offset and content height must describe the list as the reader
// saw it.
ChatScrollPosition LobbyPhotonChatManager::NoteScrollPosition() const {
    if (!scrollRect) return {};
    return {scrollRect->VerticalNormalizedPosition(),
            {0, scrollRect->ContentOffset()},
            scrollRect->ContentHeight()};
}

void LobbyPhotonChatManager::RestoreScrollPosition(const ChatScrollPosition& noted) {
    if (!scrollRect) return;
    // The layout is forced first so that ContentHeight includes the new rows, and movement is
    // stopped so that a running scroll does not carry the list off the restored place.
    scrollRect->ForceLayout();
    scrollRect->StopMovement();
    if (scrollRect->content) {
        // Our content hangs from the top of the view, so rows that are read stay put as it grows below.
        constexpr float ContentPivotY = 1;
        scrollRect->SetContentOffset(
            noted.RestoredContentPosition(scrollRect->ContentHeight(), ContentPivotY).y());
    } else {
        scrollRect->SetVerticalNormalizedPosition(Clamp01(noted.normalized));
    }
}

void LobbyPhotonChatManager::QueueScrollPositionRestore(ChatScrollPosition noted) {
    // An earlier restore still waiting would otherwise put an outdated position back over this
    // one.
    scrollRestoreRoutine.Stop();
    scrollRestoreRoutine = StartRoutine(ScrollRestore(noted));
}

Routine LobbyPhotonChatManager::ScrollRestore(ChatScrollPosition noted) {
    // Rows can change height when they are laid out in the following frames, so the position is
    // set again in each of the next two.
    co_await NextFrame();
    RestoreScrollPosition(noted);
    co_await NextFrame();
    RestoreScrollPosition(noted);
}

void LobbyPhotonChatManager::ScrollToBottom() {
    if (!scrollRect) return;
    // Without a fresh layout the bottom would be that of the list before its newest rows.
    scrollRect->ForceLayout();
    scrollRect->SetVerticalNormalizedPosition(0);
}

}  // namespace kestrun
