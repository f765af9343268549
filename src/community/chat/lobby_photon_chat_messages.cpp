/*
 * Takes chat messages from input, transport and history through filtering and the cache into the
 * rows of both lists, and sees that own messages reach the server. A typed message enters the
 * outbox, is drawn, and is saved over HTTP; the reply marks it sent, refused or waiting, and
 * waiting ones are tried again later. Live messages are parsed and join the same path at
 * AddMessage. History replaces one language's cache, adds back what the outbox still holds, and
 * redraws both lists. The outbox entry must exist before a message is drawn or saved, because both
 * look up its state by id.
 */
#include <QUuid>

#include "community/chat/chat_time.h"
#include "community/chat/lobby_chat_message_item_ui.h"
#include "community/chat/lobby_photon_chat_manager.h"
#include "core/player/match_player_data.h"
#include "core/realtime/photon_debug_log.h"
#include "core/text/chat_bad_words_filter.h"
#include "core/text/kestrun_localized_text.h"
#include "core/ui/toast_manager.h"
#include "engine/log.h"
#include "engine/net/json_request.h"
#include "engine/text.h"

namespace kestrun {
namespace {

constexpr auto NotSentYetFallback = "Not sent yet. It goes out when the chat is back.";

/// The text of a payload's key, or the fallback when it is missing or blank.
QString ReadPayload(const ChatPayloadMap& map, const char* key, const QString& fallback) {
    // A value of nothing but spaces counts as missing, so a sender with a blank name is shown by
    // the transport's sender id.
    return OrIfBlank(map.Text(key), fallback);
}

/// Destroys what is left of a row that a list lets go.
void DestroyRow(const QPointer<GameObject>& row) {
    // A null row is skipped, which lets the clearing methods pass children that are not
    // GameObjects.
    if (row) App().scenes.Destroy(row.data());
}

}  // namespace

// Sending

QString LobbyPhotonChatManager::SanitizeMessage(const QString& text) const {
    const QString plain = PlainText(text);
    if (IsBlank(plain)) return {};
    // The text is shortened before masking. With the default limit, 200 characters are cut to 150
    // and the filter sees only those.
    return ChatBadWordsFilter::Mask(LeftWholeUnits(plain.trimmed(), std::max(1, maxMessageCharacters)));
}

void LobbyPhotonChatManager::SendCurrentInput() {
    if (MatchPlayerData::IsPlayerBanned()) return RefreshSendButtonState();
    SendChatText(inputField ? inputField->Text() : QString());
}

bool LobbyPhotonChatManager::IsChatReady() const {
    // Asks about the current channel, so right after a change of channel this can be false
    // although the chat is connected.
    return ChatTransport::CanChat() && ChatTransport::IsSubscribed(subscription.channel);
}

bool LobbyPhotonChatManager::IsSavingOff() const {
    return !saveMessagesToServer || IsBlank(chatHistoryUrl);
}

void LobbyPhotonChatManager::SendChatText(const QString& text) {
    if (MatchPlayerData::IsPlayerBanned()) return RefreshSendButtonState();
    const QString sanitized = SanitizeMessage(text);
    if (IsBlank(sanitized)) {
        if (!IsBlank(emptyMessageToast)) ToastManager::Show(emptyMessageToast);
        return;
    }

    const bool ready = IsChatReady();
    const bool savingOff = IsSavingOff();
    if (!ready) {
        PhotonDebugLog::Log("Chat send using VPS fallback: realtime chat not connected yet");
        // Starts connecting for later messages; this one does not wait for it and relies on being
        // saved.
        ConnectChatAfterConfig();
        if (savingOff) {
            PhotonDebugLog::Log(
                "Chat message was not sent: realtime chat unavailable and VPS saving disabled");
            // Returns before the field is emptied, so the player keeps the text and can send it
            // again.
            return;
        }
    }

    // The live and the saved copy carry the same id, which lets a repeat be recognised. The time
    // is in UTC, so that it means the same to receivers in other time zones.
    const LobbyChatMessageData message{
        .MessageId = QUuid::createUuid().toString(QUuid::Id128),
        .SenderUid = MatchPlayerData::PlayerUid(),
        .SenderName = MatchPlayerData::PlayerName(),
        .AvatarId = MatchPlayerData::PlayerAvatarId(),
        .Message = sanitized,
        .Channel = languages.selectedLanguageKey,
        .SentAt = QDateTime::currentDateTimeUtc(),
        .DisplayTimeText = {},
    };
    LobbyChatMessageData shown = message;
    shown.DisplayTimeText = ChatTime::TimeText(message.SentAt);

    // Publishing is tried only when the chat is ready; otherwise the message is just shown and
    // saved.
    if (!ready || ChatTransport::PublishMessage(subscription.channel, PayloadOf(message))) {
        // Must come before AddMessage and SaveMessageToServer. Drawing asks SendStateOf for the
        // state, and without an entry the row would appear as sent before the server has answered.
        if (!savingOff) outbox.push_back({shown, ChatSendState::Sending});
        AddMessage(shown);
        ScrollToBottom();
        if (!savingOff) StartRoutine(SaveMessageToServer(shown));
    } else {
        PhotonDebugLog::Log("Chat message was not sent through realtime transport, saving to VPS only");
        if (savingOff) return;
        // The live publish failed but saving is on, so the message takes the same path and others
        // can find it in the history.
        outbox.push_back({shown, ChatSendState::Sending});
        AddMessage(shown);
        ScrollToBottom();
        StartRoutine(SaveMessageToServer(shown));
    }
    if (!inputField) return;
    inputField->SetText({});
    inputField->ActivateInputField();
}

// DisplayTimeText is left out because ParseMessage makes its own from the time sent along.
ChatPayloadMap LobbyPhotonChatManager::PayloadOf(const LobbyChatMessageData& message) {
    return {
        {MessageIdKey, message.MessageId}, {MessageKey, message.Message},
        {NameKey, message.SenderName},     {AvatarKey, message.AvatarId},
        {UidKey, message.SenderUid},       {TimeKey, ChatTime::RoundTrip(message.SentAt)},
        {ChannelKey, message.Channel},
    };
}

// Until the server takes a message it may have reached nobody: a live publish to a server that has just
// gone looks like any other. So only the saved copy counts as sent.

std::vector<LobbyChatMessageData> LobbyPhotonChatManager::UnsentMessages() const {
    std::vector<LobbyChatMessageData> unsent;
    for (const auto& outgoing : outbox) unsent.push_back(outgoing.message);
    return unsent;
}

ChatSendState LobbyPhotonChatManager::SendStateOf(const LobbyChatMessageData& message) const {
    // Messages with no id, such as plain text ones, cannot be ours in the outbox. Other players'
    // messages are not found there either, so both count as sent.
    if (IsBlank(message.MessageId)) return ChatSendState::Sent;
    const auto found = std::ranges::find(outbox, message.MessageId,
                                         [](const Outgoing& outgoing) { return outgoing.message.MessageId; });
    return found == outbox.end() ? ChatSendState::Sent : found->state;
}

void LobbyPhotonChatManager::SetSendState(const QString& messageId, ChatSendState state) {
    const auto found = std::ranges::find(outbox, messageId,
                                         [](const Outgoing& outgoing) { return outgoing.message.MessageId; });
    if (found == outbox.end()) return;
    if (state == ChatSendState::Sent) {
        // Erasing makes pointers and iterators into the outbox invalid; callers must not use
        // theirs after this call.
        outbox.erase(found);
    } else {
        found->state = state;
    }
    ShowSendState(messageItemsOnly, messageId, state);
    ShowSendState(miniMessageItemsOnly, messageId, state);
}

void LobbyPhotonChatManager::ShowSendState(const QQueue<QPointer<GameObject>>& rows, const QString& messageId,
                                           ChatSendState state) const {
    for (const auto& row : rows) {
        auto* item = row ? row->Get<LobbyChatMessageItemUI>() : nullptr;
        // Rows are reused for other messages, so the id of what a row shows now decides, not its
        // place in the list.
        if (item && item->CurrentData() && item->CurrentData()->MessageId == messageId)
            item->SetSendState(state);
    }
}

void LobbyPhotonChatManager::ResendWaitingMessages() {
    for (auto& outgoing : outbox) {
        if (outgoing.state != ChatSendState::Waiting) continue;
        // The same id: whoever got it already keeps one copy, and the server stores one.
        if (IsChatReady()) ChatTransport::PublishMessage(subscription.channel, PayloadOf(outgoing.message));
        // Set before the save starts, so that SaveMessageToServer does not take this attempt for
        // the first one.
        outgoing.retried = true;
        SetSendState(outgoing.message.MessageId, ChatSendState::Sending);
        StartRoutine(SaveMessageToServer(outgoing.message));
    }
}

// Runs while something is waiting. A resend moves entries to Sending, which normally ends the
// loop; a save that fails again starts a new routine. With the defaults, a save that times out
// after 6 seconds is tried again 10 seconds later.
Routine LobbyPhotonChatManager::RetryUnsentMessages() {
    while (std::ranges::any_of(
        outbox, [](const Outgoing& outgoing) { return outgoing.state == ChatSendState::Waiting; })) {
        // The floor of 1 second keeps a setting of zero or less from retrying without a pause.
        co_await RealSeconds(std::max(1.0f, unsentRetrySeconds));
        ResendWaitingMessages();
    }
    // Clearing the handle lets the next failed save start the routine again.
    unsentRetryRoutine = {};
}

// Receiving

void LobbyPhotonChatManager::OnSharedPhotonChatMessages(const QString& channelName,
                                                        const QStringList& senders,
                                                        const QList<ChatMessage>& messages) {
    // Messages from a channel that was just left can still arrive; they are dropped here.
    if (channelName != subscription.channel) return;
    // Both are read before any row is added. Afterwards the list has grown, and a reader who was
    // at the bottom would no longer seem to be.
    const bool atBottom = IsListAtBottom();
    const ChatScrollPosition noted = NoteScrollPosition();
    // Lists of unequal length are read only as far as both reach.
    const auto count = std::min(senders.size(), messages.size());
    for (qsizetype i = 0; i < count; ++i) AddMessage(ParseMessage(senders[i], messages[i]));
    if (count == 0) return;
    if (atBottom) {
        ScrollToBottom();
    } else {
        // Restored at once to avoid a visible jump, then again over the next two frames, when the
        // new rows have their final height.
        RestoreScrollPosition(noted);
        QueueScrollPositionRestore(noted);
    }
}

LobbyChatMessageData LobbyPhotonChatManager::ParseMessage(const QString& sender,
                                                          const ChatMessage& rawMessage) const {
    LobbyChatMessageData message;
    // A map carries its own fields, and a missing one falls back to the transport's sender, the
    // default avatar or the selected language. Plain text has no id and no time, so it counts as
    // sent on arrival.
    if (const ChatPayloadMap* map = rawMessage.Map()) {
        message = {
            .MessageId = ReadPayload(*map, MessageIdKey, {}),
            .SenderUid = ReadPayload(*map, UidKey, sender),
            .SenderName = MatchPlayerData::FilterPlayerName(ReadPayload(*map, NameKey, sender)),
            .AvatarId = ReadPayload(*map, AvatarKey, MatchPlayerData::DefaultAvatarId),
            .Message = ChatBadWordsFilter::Mask(PlainText(ReadPayload(*map, MessageKey, {}))),
            .Channel = ReadPayload(*map, ChannelKey, languages.selectedLanguageKey),
            .SentAt = ChatTime::ParseUtcTime(ReadPayload(*map, TimeKey, {})),
            .DisplayTimeText = {},
        };
    } else {
        message = {
            .MessageId = {},
            .SenderUid = sender,
            .SenderName = MatchPlayerData::FilterPlayerName(sender),
            .AvatarId = MatchPlayerData::DefaultAvatarId,
            .Message = ChatBadWordsFilter::Mask(PlainText(rawMessage.Text())),
            .Channel = languages.selectedLanguageKey,
            .SentAt = QDateTime::currentDateTimeUtc(),
            .DisplayTimeText = {},
        };
    }
    message.DisplayTimeText = ChatTime::TimeText(message.SentAt);
    return message;
}

// The cache and the lists

void LobbyPhotonChatManager::AddMessage(std::optional<LobbyChatMessageData> message) {
    if (!message || IsBlank(message->Message)) return;
    // Normalized before storing, so that different spellings of a channel share one cache list.
    message->Channel = ChatLanguages::NormalizeMessageChannel(message->Channel);
    const QString selected = ChatLanguages::NormalizeMessageChannel(languages.selectedLanguageKey);
    // A message the cache refuses, such as a repeat of one it holds, is not drawn either.
    if (!cache.StoreMessageInCache(message->Channel, *message, CacheCapacity(), selected)) return;
    // Messages for other languages stay in the cache and are drawn when their language is
    // rendered.
    if (message->Channel.compare(languages.selectedLanguageKey, Qt::CaseInsensitive) == 0)
        RenderMessageToActiveLists(*message);
}

void LobbyPhotonChatManager::RenderMessageToActiveLists(const LobbyChatMessageData& message) {
    const QString key = ChatMessageCache::GetMessageCacheKey(message);
    // One check serves both lists: a message drawn once is added to neither again until
    // ClearContent forgets its key.
    if (renderedMessageIds.contains(key)) return;
    renderedMessageIds.insert(key);
    AddMessageToMainList(message);
    AddMessageToMiniList(message);
    BoundRenderedMessageIds();
}

void LobbyPhotonChatManager::BoundRenderedMessageIds() {
    // At 4097 keys the set is rebuilt from the rows still shown. With the default limits of 80 and
    // 2 rows, at most 82 keys remain.
    if (renderedMessageIds.size() <= MaxRenderedMessageIds) return;
    // Keep the keys of what the lists still show; the cache refuses repeats of the rest anyway.
    renderedMessageIds.clear();
    for (const auto& rows : {messageItemsOnly, miniMessageItemsOnly}) {
        for (const auto& row : rows) {
            auto* item = row ? row->Get<LobbyChatMessageItemUI>() : nullptr;
            if (item && item->CurrentData())
                renderedMessageIds.insert(ChatMessageCache::GetMessageCacheKey(*item->CurrentData()));
        }
    }
}

void LobbyPhotonChatManager::AddMessageToMainList(const LobbyChatMessageData& message) {
    if (!contentRoot || !messageItemPrefab) return;
    const QString dayText = ChatTime::DayText(message.SentAt);
    // Compared only with the message drawn last, not with all day rows. Messages from Monday,
    // Tuesday and Monday again, in that order, get three day rows.
    if (dayText != lastDayLabel) {
        AddDaySeparator(dayText);
        lastDayLabel = dayText;
    }
    GameObject* row = TakeRow(messageItemsOnly, std::max(10, maxVisibleMessages), *contentRoot);
    if (!row) return;
    // A reused row is still listed at its old place; it is taken out so that it appears once, at
    // the end, where it now stands.
    std::erase(spawnedItems, row);
    auto* item = row->Get<LobbyChatMessageItemUI>();
    if (!item) item = &row->Add<LobbyChatMessageItemUI>();
    item->Show(message, avatarDatabase, true);
    // Set after each Show, because a reused row may still bear the mark of its former message, and
    // a rebuilt list has to show waiting messages as waiting.
    item->SetSendState(SendStateOf(message));
    spawnedItems.emplace_back(row);
    messageItemsOnly.enqueue(row);
}

GameObject* LobbyPhotonChatManager::TakeRow(QQueue<QPointer<GameObject>>& rows, int limit, QQuickItem& root) {
    // A full list lets its oldest row go: it comes back as the newest, which spares making one.
    while (rows.size() > limit) DestroyRow(rows.dequeue());
    // With a limit of 80 and 80 rows, the head is taken out, moved behind the last child and
    // returned; the caller enqueues it, which makes 80 again. If the head is gone or inactive, the
    // queue falls to 79, the loop ends and a new row is made.
    while (rows.size() == limit) {
        const QPointer<GameObject> oldest = rows.dequeue();
        if (!oldest || !oldest->IsActive()) continue;
        // A row that is already last, as the only one is, stays where it is.
        if (QQuickItem* last = root.childItems().back(); last != oldest) oldest->stackAfter(last);
        return oldest;
    }
    GameObject* row = App().scenes.Instantiate(*messageItemPrefab, root);
    if (row) row->SetActive(true);
    return row;
}

void LobbyPhotonChatManager::AddDaySeparator(const QString& dayText) {
    if (!contentRoot || !dayItemPrefab) return;
    GameObject* row = App().scenes.Instantiate(*dayItemPrefab, *contentRoot);
    if (!row) return;
    row->SetActive(true);
    auto* day = row->Get<LobbyChatDayItemUI>();
    (day ? *day : row->Add<LobbyChatDayItemUI>()).Show(dayText);
    spawnedItems.emplace_back(row);
    // Any sender can date a message on any day: the oldest day rows go past the bound.
    if (++dayRowCount <= MaxDayRows) return;
    for (auto oldest = spawnedItems.begin(); oldest != spawnedItems.end(); ++oldest) {
        if (*oldest && (*oldest)->Get<LobbyChatDayItemUI>()) {
            DestroyRow(*oldest);
            spawnedItems.erase(oldest);
            --dayRowCount;
            // The loop must stop here, since erasing made its iterator invalid.
            break;
        }
    }
}

void LobbyPhotonChatManager::AddMessageToMiniList(const LobbyChatMessageData& message) {
    if (!miniContentRoot || !messageItemPrefab) return;
    GameObject* row = TakeRow(miniMessageItemsOnly, std::max(1, miniMaxVisibleMessages), *miniContentRoot);
    if (!row) return;
    auto* item = row->Get<LobbyChatMessageItemUI>();
    if (!item) item = &row->Add<LobbyChatMessageItemUI>();
    // The time is shown only if the mini chat does not hide it, and a click on the row opens the
    // popup.
    item->Show(message, avatarDatabase, !hideTimeInMiniChat, false, {this, [this] { OpenChatPopup(); }});
    item->SetSendState(SendStateOf(message));
    miniMessageItemsOnly.enqueue(row);
}

// Draws only what is not marked as drawn, so callers clear both lists first to get a full redraw.
// Nothing cached for the language means nothing changes, not even the scroll position.
void LobbyPhotonChatManager::RenderCachedMessagesForSelectedLanguage() {
    const auto* messages =
        cache.Messages(ChatLanguages::NormalizeMessageChannel(languages.selectedLanguageKey));
    if (!messages) return;
    const auto sorted = *messages;
    for (const auto& message : sorted) RenderMessageToActiveLists(message);
    ScrollToBottom();
}

void LobbyPhotonChatManager::ClearContent() {
    if (!contentRoot) return;
    // A copy of the child list, so destroying rows cannot disturb the loop. Day rows are children
    // too and go with the messages.
    const auto rows = contentRoot->childItems();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) DestroyRow(qobject_cast<GameObject*>(*row));
    spawnedItems.clear();
    messageItemsOnly.clear();
    // This set also covers the mini list. Drawing again without clearing that list as well would
    // show its messages twice.
    renderedMessageIds.clear();
    lastDayLabel.clear();
    dayRowCount = 0;
}

// Leaves the drawn keys as they are, so after this call alone, messages already drawn do not
// return to the mini list.
void LobbyPhotonChatManager::ClearMiniContent() {
    if (!miniContentRoot) return;
    const auto rows = miniContentRoot->childItems();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) DestroyRow(qobject_cast<GameObject*>(*row));
    miniMessageItemsOnly.clear();
}

void LobbyPhotonChatManager::HideTemplates() {
    // Templates are components, never children of the lists, so there is nothing to hide.
}

// History and saving

bool LobbyPhotonChatManager::RequestServerHistoryLoadForSelectedLanguage() {
    if (IsBlank(chatHistoryUrl)) return false;
    return RequestSingleServerHistoryLoad(
        ChatLanguages::NormalizeMessageChannel(languages.selectedLanguageKey));
}

bool LobbyPhotonChatManager::RequestSingleServerHistoryLoad(const QString& key) {
    const QString language = ChatLanguages::NormalizeMessageChannel(key);
    // Checked before anything is stopped, so a language still in its cooldown does not interrupt
    // another one's load.
    if (!history.TryStartCooldown(language, App().time.real, serverHistoryOpenCooldownSeconds)) return false;
    if (serverHistoryLoadRoutine) {
        if (loadingServerHistoryLanguage.compare(language, Qt::CaseInsensitive) == 0) return false;
        serverHistoryLoadRoutine.Stop();
        // The interrupted load brought nothing, so its language may be asked for again at once.
        // When B replaces A's load, going back to A does not have to wait out the 30 seconds.
        if (!IsBlank(loadingServerHistoryLanguage)) history.ClearCooldown(loadingServerHistoryLanguage);
        loadingServerHistoryLanguage.clear();
    }
    loadingServerHistoryLanguage = language;
    serverHistoryLoadRoutine = StartRoutine(LoadServerHistoryRoutine(language));
    return true;
}

Routine LobbyPhotonChatManager::LoadServerHistoryRoutine(QString key) {
    JsonRequest<ChatHistoryResponse> request(
        ChatHistoryRules::HistoryAddress(chatHistoryUrl, serverHistoryLimit, key), RequestTimeoutSeconds);
    co_await request.Wait();
    // Cleared before the checks below, so that a failed load does not look like one still running
    // and block the next.
    serverHistoryLoadRoutine = {};
    loadingServerHistoryLanguage.clear();

    if (!request.error.isEmpty()) {
        LogWarning("[Chat] Load server history failed: " + request.error);
        co_return;
    }
    if (!request.parseError.isEmpty()) {
        LogWarning("[Chat] Server history parse failed: " + request.parseError);
        co_return;
    }
    const auto& reply = request.record;
    // Without a usable reply the cache and the lists stay as they were, so the messages already
    // shown are not lost.
    if (!reply || reply->status.compare("ok", Qt::CaseInsensitive) != 0 || !reply->messages) co_return;

    // The reply replaces what was cached for this language. Removal waits until the reply has
    // proved usable.
    cache.Remove(key);
    const QString selected = ChatLanguages::NormalizeMessageChannel(languages.selectedLanguageKey);
    for (const auto& message : ChatHistoryRules::ProcessServerHistoryMessages(*reply->messages))
        cache.StoreMessageInCache(message.Channel, message, CacheCapacity(), selected);
    // The server is back, and what it has not taken stays in view until it does.
    for (const auto& outgoing : outbox) {
        if (ChatLanguages::NormalizeMessageChannel(outgoing.message.Channel) == key)
            cache.StoreMessageInCache(key, outgoing.message, CacheCapacity(), selected);
    }
    // Comes before the redraw, so the new rows already show these messages as being sent.
    ResendWaitingMessages();
    // The player may have changed language while the request ran; the reply then only fills the
    // cache.
    if (key.compare(languages.selectedLanguageKey, Qt::CaseInsensitive) != 0) co_return;
    ClearContent();
    ClearMiniContent();
    RenderCachedMessagesForSelectedLanguage();
}

Routine LobbyPhotonChatManager::SaveMessageToServer(LobbyChatMessageData message) {
    if (IsBlank(chatHistoryUrl)) co_return;
    JsonRequest<ChatSubmitResponse> request(chatHistoryUrl, ChatHistoryRules::SubmitRequestOf(message),
                                            RequestTimeoutSeconds);
    co_await request.Wait();
    const auto sending = std::ranges::find(
        outbox, message.MessageId, [](const Outgoing& outgoing) { return outgoing.message.MessageId; });
    // Read before SetSendState, which may erase the entry this iterator points to.
    const bool firstTry = sending != outbox.end() && !sending->retried;
    ChatSendState outcome = ChatSendState::Sent;
    if (!request.error.isEmpty()) {
        LogWarning("[Chat] Save message failed: " + request.error);
        // A server that answered has refused it; one that did not may take it later.
        const auto refusal = ReadJson<ChatSubmitResponse>(request.body.toStdString()).record;
        // A body that reads as a reply with status "error" means the server refused the message,
        // and sending it again would not help. Anything else, such as a timeout, leaves it
        // waiting.
        outcome = refusal && refusal->status == "error" ? ChatSendState::Refused : ChatSendState::Waiting;
    } else if (!request.parseError.isEmpty()) {
        LogWarning("[Chat] Save response parse failed: " + request.parseError);
        // A reply that cannot be read does not prove that the message was stored, so it is tried
        // again under the same id.
        outcome = ChatSendState::Waiting;
    } else if (request.record) {
        const auto banned = ChatHistoryRules::BanFromSubmitResponse(*request.record);
        // A reply can carry the ban state both ways: it is saved whenever present, but only an
        // actual ban makes the message refused.
        if (banned) MatchPlayerData::SavePlayerBandStatus(*banned);
        if (banned.value_or(false)) outcome = ChatSendState::Refused;
        RefreshSendButtonState();
    }
    SetSendState(message.MessageId, outcome);
    if (outcome != ChatSendState::Waiting) co_return;
    // Only after the first failure, so the retries do not repeat the notice.
    if (firstTry) ToastManager::Show(KestrunLocalizedText::Get("chat.not_sent_yet", NotSentYetFallback));
    // One routine serves all waiting messages, so a second failure does not start another.
    if (!unsentRetryRoutine) unsentRetryRoutine = StartRoutine(RetryUnsentMessages());
}

// The banned words

void LobbyPhotonChatManager::InitializeChatBadWords() {
    // The cached list covers the time until the server's list arrives, or stands in for it when
    // that load fails.
    if (useCachedBadWords) ChatBadWordsFilter::LoadCached();
    if (loadBadWordsFromServer && !IsBlank(chatBadWordsUrl)) StartRoutine(LoadChatBadWords());
}

Routine LobbyPhotonChatManager::LoadChatBadWords() {
    // The request does not interpret the reply here; the raw body goes to ApplyJson, which reports
    // its own parse error.
    JsonRequest<UnreadReply> request(chatBadWordsUrl, RequestTimeoutSeconds);
    co_await request.Wait();
    if (!request.error.isEmpty()) {
        LogWarning("[Chat] Load bad words failed: " + request.error);
        co_return;
    }
    QString error;
    if (!ChatBadWordsFilter::ApplyJson(request.body, true, error)) {
        LogWarning("[Chat] Bad words parse failed: " + error);
        co_return;
    }
    // Messages drawn before the list arrived were masked with the older words, so they are masked
    // again and redrawn.
    ReapplyChatBadWordsToCachedMessages();
}

void LobbyPhotonChatManager::ReapplyChatBadWordsToCachedMessages() {
    // Overwrites the cached text, so this pass can mask more words but cannot bring back those
    // masked earlier.
    cache.ForEachMessage(
        [](LobbyChatMessageData& message) { message.Message = ChatBadWordsFilter::Mask(message.Message); });
    // With nothing cached there is nothing to redraw, and the lists are left alone.
    if (cache.LanguageCount() == 0) return;
    ClearContent();
    ClearMiniContent();
    RenderCachedMessagesForSelectedLanguage();
}

}  // namespace kestrun
