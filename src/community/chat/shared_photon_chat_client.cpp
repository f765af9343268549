/*
 * Keeps one chat connection and shares it among listeners by channel. The static calls reach the
 * single instance, which records wanted names in desiredChannels and connects once the runtime
 * config has loaded. A name is then requested, waits in pendingSubscribeChannels, and enters
 * subscribedChannels when OnSubscribed confirms it. Publishes on a new connection are held until
 * the ticket fetch ends. Since desiredChannels outlives a connection, a rebuilt one can ask for
 * the same channels again.
 */
#include "community/chat/shared_photon_chat_client.h"

#include "core/player/match_player_data.h"
#include "core/realtime/photon_debug_log.h"
#include "core/realtime/photon_runtime_config_loader.h"
#include "services/realtime/realtime_settings.h"

namespace kestrun {
namespace {

// Map() giving null marks a plain text message; otherwise the entries go out as pairs of strings.
chat::Content ToContent(const ChatMessage& message) {
    const ChatPayloadMap* map = message.Map();
    if (!map) return chat::Text{message.Text().toStdString()};
    chat::Map entries;
    for (const auto& [key, value] : map->Entries())
        entries.emplace_back(key.toStdString(), value.toStdString());
    return entries;
}

ChatMessage ToChatMessage(const chat::Content& content) {
    if (const auto* text = std::get_if<chat::Text>(&content)) return QString::fromStdString(text->text);
    const auto* entries = std::get_if<chat::Map>(&content);
    // Content that is neither text nor a map becomes a default ChatMessage rather than being
    // skipped, so the list built in OnGetMessages keeps one entry per content received.
    if (!entries) return {};
    ChatPayloadMap map;
    for (const auto& [key, value] : *entries)
        map.Insert(QString::fromStdString(key), QString::fromStdString(value));
    return map;
}

}  // namespace

bool SharedPhotonChatClient::CanChat() {
    // Uses Instance() and not EnsureInstance(), so asking does not create a client; without one
    // the answer is false.
    const SharedPhotonChatClient* self = Instance();
    return self && self->ServiceCanChat();
}

void SharedPhotonChatClient::EnsureConnected(Behaviour* /*runner*/) {
    EnsureInstance().ConnectAfterConfig();
}

void SharedPhotonChatClient::Subscribe(const QString& channel, ISharedPhotonChatListener* listener,
                                       Behaviour* /*runner*/) {
    EnsureInstance().AddListener(channel, listener);
}

void SharedPhotonChatClient::Unsubscribe(const QString& channel, ISharedPhotonChatListener* listener) {
    if (SharedPhotonChatClient* self = Instance()) self->RemoveListener(channel, listener);
}

void SharedPhotonChatClient::UnregisterListener(ISharedPhotonChatListener* listener) {
    if (SharedPhotonChatClient* self = Instance()) self->UnregisterListenerInternal(listener);
}

bool SharedPhotonChatClient::IsSubscribed(const QString& channel) {
    const SharedPhotonChatClient* self = Instance();
    // Only confirmed channels count: a name still waiting for the service's answer gives false.
    return self && self->subscribedChannels.contains(NormalizeChatChannel(channel));
}

bool SharedPhotonChatClient::PublishMessage(const QString& channel, const ChatMessage& message) {
    return EnsureInstance().Publish(channel, message);
}

void SharedPhotonChatClient::OnApplicationPause(bool isPaused) {
    if (isPaused) return;
    // This changes nothing if a client is already up or under way, so the next call is what asks
    // for channels still missing.
    ConnectAfterConfig();
    RequestAllSubscriptionsIfReady();
}

void SharedPhotonChatClient::OnDestroy() {
    // Listeners are not told: whoever destroys this is leaving too.
    if (chatClient && Instance() == this) chatClient->Disconnect();
    chatClient.reset();
}

void SharedPhotonChatClient::ConnectAfterConfig() {
    if (photonConfigReady) return ConnectChat();
    // A second caller needs no callback of its own: AddListener and Publish record their channel
    // before coming here, and the one callback asks for every wanted channel.
    if (waitingForPhotonConfig) return;
    // Set before the call, since a callback that ran at once would clear the flag first and leave
    // it stuck at true.
    waitingForPhotonConfig = true;
    PhotonRuntimeConfigLoader::RunAfterConfig(this, [this] {
        photonConfigReady = true;
        waitingForPhotonConfig = false;
        ConnectChat();
        RequestAllSubscriptionsIfReady();
    });
}

// True for an established connection as well as one under way: only Uninitialized and Disconnected
// give false. A missing client counts as Uninitialized.
bool SharedPhotonChatClient::IsServiceConnecting() const {
    const auto state =
        static_cast<int>(chatClient ? chatClient->CurrentState() : ChatClient::State::Uninitialized);
    return state != ChatClient::Uninitialized && state != ChatClient::Disconnected;
}

void SharedPhotonChatClient::ConnectChat() {
    if (IsServiceConnecting()) return;
    const RealtimeSettings& settings = RealtimeSettings::Current();
    // Leaves before a client is made, so IsServiceConnecting stays false and KeepConnectionAlive
    // comes back here at its next check.
    if (IsBlank(settings.appIdChat)) return PhotonDebugLog::Log("Shared Photon Chat AppId missing");

    // Served between frames, also while paused: what keeps the connection up while the game is not.
    ChatClientListener& listener = *this;
    chatClient = std::make_unique<ChatClient>(App().Service<RealtimeNetwork>(), listener);
    chatClient->authUserId = MatchPlayerData::PlayerUid();
    // The ticket already at hand starts the connection; ProveWithFreshTicket sets it again after
    // its fetch.
    chatClient->SetTicket(PhotonRuntimeConfigLoader::Ticket());
    chatClient->ServeBetweenFrames();
    // The new client has joined nothing yet. Names left over from the old one would make
    // RequestSubscriptionIfReady skip them.
    ForgetSubscriptions();
    // Gives this attempt a full period before KeepConnectionAlive judges it.
    nextReconnectCheckTime = App().time.real + std::max(reconnectCheckSeconds, 1.0f);
    PhotonDebugLog::Log("Connecting shared Photon Chat");
    chatClient->ConnectUsingSettings({.appId = settings.appIdChat,
                                      .appVersion = settings.appVersion,
                                      .fixedRegion = settings.fixedRegion,
                                      .networkLogging = ChatClient::LogLevel::Error});
    // Hold must come before the routine that calls Release; if that routine ended at once, the
    // reverse order would leave the hold on.
    heldPublishes.Hold();
    StartRoutine(ProveWithFreshTicket());
}

Routine SharedPhotonChatClient::ProveWithFreshTicket() {
    const ChatClient* connection = chatClient.get();
    std::function<bool()> isStillWanted = [this, connection] { return chatClient.get() == connection; };
    co_await PhotonRuntimeConfigLoader::FetchTicketForConnection(std::move(isStillWanted));
    // A newer connection proves itself, and then says what waits.
    if (chatClient && chatClient.get() != connection) co_return;
    if (chatClient) chatClient->SetTicket(PhotonRuntimeConfigLoader::Ticket());
    // Publish runs its checks afresh and its result is not read here, so a message whose channel
    // is not subscribed at this point is dropped.
    for (const auto& [channel, message] : heldPublishes.Release()) Publish(channel, message);
}

void SharedPhotonChatClient::AddListener(const QString& channel, ISharedPhotonChatListener* listener) {
    const QString name = NormalizeChatChannel(channel);
    if (name.isEmpty()) return;
    // Recorded before connecting, and even for a null listener, so the channel is asked for
    // whenever the connection becomes ready.
    desiredChannels.insert(name);
    if (listener) listenersByChannel.Add(name, listener);
    ConnectAfterConfig();
    RequestSubscriptionIfReady(name);
    // RequestSubscriptionIfReady skips a confirmed name, so no answer from the service would reach
    // a latecomer. If A already has "x" confirmed and B subscribes to "x", B is told here at once.
    if (listener && subscribedChannels.contains(name)) listener->OnSharedPhotonChatSubscribed({name}, {true});
}

void SharedPhotonChatClient::RequestSubscriptionIfReady(const QString& channel) {
    const QString name = NormalizeChatChannel(channel);
    // Checking both sets means that two listeners on one channel, or a periodic check during the
    // wait, lead to one request.
    if (!ServiceCanChat() || name.isEmpty() || subscribedChannels.contains(name) ||
        pendingSubscribeChannels.contains(name)) {
        return;
    }
    // A name that the service client refuses is not pending, and is asked for again at the next check.
    if (chatClient->Subscribe({name}, 0)) pendingSubscribeChannels.insert(name);
}

void SharedPhotonChatClient::RequestAllSubscriptionsIfReady() {
    if (!ServiceCanChat()) return;
    // Iterates over a copy, so that a change to desiredChannels during one of these calls cannot
    // invalidate the loop.
    for (const QString& channel : std::set(desiredChannels)) RequestSubscriptionIfReady(channel);
}

void SharedPhotonChatClient::RemoveListener(const QString& channel, ISharedPhotonChatListener* listener) {
    const QString name = NormalizeChatChannel(channel);
    if (name.isEmpty()) return;
    // The channel is kept unless Remove returns true. A null listener skips this test and drops
    // the channel whatever listeners it has, and a channel without listeners, such as one known
    // only from Publish, is dropped too.
    if (listener && listenersByChannel.Has(name) && !listenersByChannel.Remove(name, listener)) return;
    DropChannel(name);
}

void SharedPhotonChatClient::UnregisterListenerInternal(ISharedPhotonChatListener* listener) {
    for (const QString& channel : listenersByChannel.RemoveEverywhere(listener)) DropChannel(channel);
}

void SharedPhotonChatClient::DropChannel(const QString& channel) {
    desiredChannels.erase(channel);
    pendingSubscribeChannels.erase(channel);
    // Must run before the erase below, or the test would fail and the service would not be told to
    // leave.
    if (ServiceCanChat() && subscribedChannels.contains(channel)) chatClient->Unsubscribe({channel});
    subscribedChannels.erase(channel);
}

// Publishing also makes the channel wanted, and it stays so until it is dropped. False means the
// message was neither sent nor kept, so the caller has to try again.
bool SharedPhotonChatClient::Publish(const QString& channel, const ChatMessage& message) {
    const QString name = NormalizeChatChannel(channel);
    if (message.IsAbsent() || name.isEmpty()) return false;
    desiredChannels.insert(name);
    ConnectAfterConfig();
    // This only sends the request; the name counts as subscribed once OnSubscribed confirms it. A
    // first publish to a new channel therefore normally returns false, and a later one can
    // succeed.
    RequestSubscriptionIfReady(name);
    if (!ServiceCanChat() || !subscribedChannels.contains(name)) return false;
    // While the ticket is being fetched, true means that the message was kept, not that it was
    // sent.
    if (heldPublishes.IsHolding()) return heldPublishes.Add(name, message);
    return chatClient->PublishMessage(name, ToContent(message));
}

void SharedPhotonChatClient::KeepConnectionAlive() {
    const double now = App().time.real;
    if (!keepConnected || now < nextReconnectCheckTime) return;
    // The floor keeps checks at least 1 second apart even when reconnectCheckSeconds is 0.
    nextReconnectCheckTime = now + std::max(reconnectCheckSeconds, 1.0f);
    // A client that is up or under way is left alone; the call picks up wanted channels that were
    // refused earlier.
    if (IsServiceConnecting()) return RequestAllSubscriptionsIfReady();
    // No back-off: the check's period is the pace of the attempts.
    chatClient.reset();
    // ConnectChat clears these too, but not when it leaves early over a blank app id; without this
    // line the old names would still count as subscribed.
    ForgetSubscriptions();
    ConnectAfterConfig();
}

void SharedPhotonChatClient::ForgetSubscriptions() {
    subscribedChannels.clear();
    pendingSubscribeChannels.clear();
}

void SharedPhotonChatClient::NotifyChannels(const QStringList& channels,
                                            const ChatListenerSets::Notice& notice) const {
    // An empty list goes to all listeners. Otherwise the loop below works channel by channel, so a
    // listener on two of the named channels is called twice, each time with whatever the notice
    // captured.
    if (channels.isEmpty()) return listenersByChannel.NotifyAll(notice);
    for (const QString& channel : channels)
        listenersByChannel.NotifyChannel(NormalizeChatChannel(channel), notice);
}

void SharedPhotonChatClient::OnConnected() {
    PhotonDebugLog::Log("Shared Photon Chat connected");
    chatClient->SetOnlineStatus(ChatClient::OnlineStatus);
    // Requested before the listeners hear of the connection, so one that subscribes again in its
    // callback finds its channel pending and causes no second request.
    RequestAllSubscriptionsIfReady();
    listenersByChannel.NotifyAll(
        [](ISharedPhotonChatListener& listener) { listener.OnSharedPhotonChatConnected(); });
}

void SharedPhotonChatClient::OnDisconnected() {
    // Cleared first, so IsSubscribed is already false inside the listeners' callbacks.
    // desiredChannels is kept for the next connection, which KeepConnectionAlive starts.
    ForgetSubscriptions();
    listenersByChannel.NotifyAll(
        [](ISharedPhotonChatListener& listener) { listener.OnSharedPhotonChatDisconnected(); });
}

void SharedPhotonChatClient::OnChatStateChange(int state) {
    listenersByChannel.NotifyAll(
        [state](ISharedPhotonChatListener& listener) { listener.OnSharedPhotonChatStateChange(state); });
}

void SharedPhotonChatClient::OnSubscribed(const QStringList& channels, const QList<bool>& results) {
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QString name = NormalizeChatChannel(channels[i]);
        pendingSubscribeChannels.erase(name);
        // A missing result counts as success: with three channels and two results, the third is
        // taken as subscribed. A refused name has left the pending set but is still wanted, so a
        // later check asks for it again.
        if (i < results.size() && !results[i]) continue;
        // Given up while its answer was on the way: left now, or it would hold a place for nothing.
        if (!desiredChannels.contains(name)) {
            if (ServiceCanChat()) chatClient->Unsubscribe({name});
            continue;
        }
        subscribedChannels.insert(name);
    }
    // The lists go out as received, refused channels included, so a listener has to read results
    // to learn whether its channel was joined.
    NotifyChannels(channels, [&](ISharedPhotonChatListener& listener) {
        listener.OnSharedPhotonChatSubscribed(channels, results);
    });
}

void SharedPhotonChatClient::OnUnsubscribed(const QStringList& channels) {
    for (const QString& channel : channels) {
        // desiredChannels is left alone, so a channel that the service ended by itself is
        // requested again at a later check.
        subscribedChannels.erase(NormalizeChatChannel(channel));
        pendingSubscribeChannels.erase(NormalizeChatChannel(channel));
    }
    NotifyChannels(channels, [&](ISharedPhotonChatListener& listener) {
        listener.OnSharedPhotonChatUnsubscribed(channels);
    });
}

void SharedPhotonChatClient::OnGetMessages(const QString& channelName, const QStringList& senders,
                                           const std::vector<chat::Content>& messages) {
    QList<ChatMessage> converted;
    for (const chat::Content& content : messages) converted.push_back(ToChatMessage(content));
    // The normalized name serves only to find the listeners; they are handed the name as the
    // service gave it.
    listenersByChannel.NotifyChannel(NormalizeChatChannel(channelName),
                                     [&](ISharedPhotonChatListener& listener) {
                                         listener.OnSharedPhotonChatMessages(channelName, senders, converted);
                                     });
}

void SharedPhotonChatClient::OnPrivateMessage(const QString& sender, const chat::Content& message,
                                              const QString& channel) {
    // Goes to all listeners, whatever channels they follow. The message is converted once, in the
    // capture, and each call shares the result.
    listenersByChannel.NotifyAll(
        [&, converted = ToChatMessage(message)](ISharedPhotonChatListener& listener) {
            listener.OnSharedPhotonChatPrivateMessage(sender, converted, channel);
        });
}

void SharedPhotonChatClient::OnStatusUpdate(const QString& user, int status, bool gotMessage,
                                            const chat::Content& message) {
    // The content is converted even when gotMessage is false, so listeners need that flag to tell
    // whether it means anything.
    listenersByChannel.NotifyAll(
        [&, converted = ToChatMessage(message)](ISharedPhotonChatListener& listener) {
            listener.OnSharedPhotonChatStatusUpdate(user, status, gotMessage, converted);
        });
}

void SharedPhotonChatClient::OnUserSubscribed(const QString& channel, const QString& user) {
    listenersByChannel.NotifyChannel(NormalizeChatChannel(channel), [&](ISharedPhotonChatListener& listener) {
        listener.OnSharedPhotonChatUserSubscribed(channel, user);
    });
}

void SharedPhotonChatClient::OnUserUnsubscribed(const QString& channel, const QString& user) {
    listenersByChannel.NotifyChannel(NormalizeChatChannel(channel), [&](ISharedPhotonChatListener& listener) {
        listener.OnSharedPhotonChatUserUnsubscribed(channel, user);
    });
}

void SharedPhotonChatClient::DebugReturn(int level, const QString& message) {
    listenersByChannel.NotifyAll(
        [&](ISharedPhotonChatListener& listener) { listener.OnSharedPhotonChatDebugReturn(level, message); });
}

}  // namespace kestrun
