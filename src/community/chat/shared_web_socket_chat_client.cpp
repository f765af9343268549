/*
 * Keeps one WebSocket open for as long as some channel is wanted, and turns its events into
 * notices for the listeners. The static calls pass to the single instance, which records what is
 * wanted in `desiredChannels` and what has been requested on the open socket in
 * `subscribedChannels`. Socket events are queued, and `Update` runs them before it checks whether
 * to reconnect. Each attempt takes a new number, by which late events of an earlier socket are
 * told apart. Messages published on an open socket are held until the attempt's ticket fetch ends.
 */
#include "community/chat/shared_web_socket_chat_client.h"

#include "community/chat/kestrun_chat_transport_config_provider.h"
#include "community/chat/web_socket_chat_protocol.h"
#include "core/realtime/photon_runtime_config_loader.h"
#include "engine/log.h"
#include "engine/text.h"

namespace kestrun {

using Client = SharedWebSocketChatClient;

bool Client::CanChat() {
    return Instance() && Instance()->IsSocketOpen();
}

void Client::Configure(const QString& url) {
    EnsureInstance().ConfigureInternal(url);
}

void Client::EnsureConnected(const QString& url, Behaviour* /*runner*/) {
    Client& client = EnsureInstance();
    client.ConfigureInternal(url);
    client.ConnectIfNeeded();
}

void Client::Subscribe(const QString& channel, ISharedPhotonChatListener* listener, const QString& url,
                       Behaviour* /*runner*/) {
    Client& client = EnsureInstance();
    client.ConfigureInternal(url);
    client.SubscribeInternal(channel, listener);
}

void Client::Unsubscribe(const QString& channel, ISharedPhotonChatListener* listener) {
    if (Instance()) Instance()->UnsubscribeInternal(channel, listener);
}

void Client::UnregisterListener(ISharedPhotonChatListener* listener) {
    if (Instance()) Instance()->UnregisterListenerInternal(listener);
}

bool Client::IsSubscribed(const QString& channel) {
    // Names are stored normalized, so the query has to be normalized too before it can match.
    return CanChat() && Instance()->subscribedChannels.contains(NormalizeChatChannel(channel));
}

bool Client::PublishMessage(const QString& channel, const ChatMessage& message) {
    return EnsureInstance().PublishInternal(channel, message);
}

void Client::Awake() {
    if (!ClaimInstanceForRun()) return;
    socketUrl = KestrunChatTransportConfigProvider::DefaultWebSocketUrl();
}

void Client::Update() {
    // The queue goes first, so that a close reported since the last frame is known to the
    // reconnect check of this one.
    FlushMainThreadActions();
    KeepConnectionAlive();
}

void Client::OnApplicationPause(bool isPaused) {
    if (isPaused) return;
    // `ConnectIfNeeded` does not look at this time. Zeroing it matters when an attempt is still
    // under way: should that fail, the frame check may retry without waiting out the interval.
    nextReconnectTime = 0;
    ConnectIfNeeded();
}

void Client::OnDestroy() {
    // Another instance that did not become the shared one has nothing to close here.
    if (Instance() != this) return;
    CloseSocket();
    mainThreadActions.clear();
}

void Client::ConfigureInternal(const QString& url) {
    const QString next = OrIfBlank(url.trimmed(), KestrunChatTransportConfigProvider::DefaultWebSocketUrl());
    // The same address, in whatever letter case, leaves a working socket alone. Every `Subscribe`
    // and `EnsureConnected` passes through here, so without this test each would cut the
    // connection.
    if (next.compare(socketUrl, Qt::CaseInsensitive) == 0) return;
    socketUrl = next;
    CloseSocket();
}

// Starts an attempt unless one is running, the socket is open or no channel is wanted. Only
// `KeepConnectionAlive` respects `nextReconnectTime`; a subscribe or publish may start an attempt
// sooner.
void Client::ConnectIfNeeded() {
    if (desiredChannels.empty() || IsSocketOpen() || isConnecting || IsBlank(socketUrl)) return;
    // Set also for a bad address, or the frame check would complain of it every frame.
    nextReconnectTime = App().time.real + ReconnectSeconds;
    const QUrl url(socketUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "ws" && url.scheme() != "wss")) {
        LogWarning("[WebSocket Chat] Invalid URL: " + socketUrl);
        return;
    }

    CloseSocket();
    // From here on the open, error and close events of earlier attempts no longer match: with
    // `socketId` at 4, an open queued by socket 3 is ignored. Received texts carry no number, so
    // one already queued is still delivered.
    const SocketId id = ++socketId;
    const QPointer<Client> self = this;
    // Every event waits for the start of the next frame, as the platform may raise it at any moment.
    const auto later = [self](std::function<void()> action) {
        // The pointer is tested here because the client may be gone when the event is raised. The
        // queued actions use it untested, as they run only from this client's own queue.
        if (self) self->EnqueueMainThreadAction(std::move(action));
    };
    WebSocket::Events events{
        .opened = [later, self, id] { later([self, id] { self->HandleSocketOpen(id); }); },
        .received = [later,
                     self](const QString& text) { later([self, text] { self->HandleSocketMessage(text); }); },
        .ended =
            [later, self, id](const QString& error) {
                // The error is queued ahead of the close, so listeners learn the reason before
                // they hear of the disconnection.
                if (!error.isEmpty()) later([self, id, error] { self->HandleSocketError(id, error); });
                later([self, id] { self->HandleSocketClose(id); });
            },
    };
    socket = App().Service<WebSocketNetwork>().Open(url, std::move(events));
    // Even an event raised inside `Open` is only queued, so its handler cannot clear this flag
    // before it is set.
    isConnecting = true;
    // Holding begins before the routine that ends it. The other way round, a ticket wait that
    // finished at once would release first and leave the hold in place.
    heldPublishes.Hold();
    StartRoutine(ProveWithFreshTicket(id));
}

Routine Client::ProveWithFreshTicket(SocketId id) {
    // Lets the fetch find out that this attempt has been closed or replaced.
    std::function<bool()> isStillWanted = [this, id] { return IsCurrentSocket(id); };
    co_await PhotonRuntimeConfigLoader::FetchTicketForConnection(std::move(isStillWanted));
    // A newer attempt proves itself, and then says what waits.
    if (socket && !IsCurrentSocket(id)) co_return;
    // Opened meanwhile, it has proved an older ticket or none.
    if (IsSocketOpen()) SendProof();
    // The proof has gone out by now, so the relay knows the sender before the held messages
    // arrive. This is also reached when the socket was closed and none replaced it, so that the
    // hold ends then too.
    for (const auto& [channel, message] : heldPublishes.Release()) PublishInternal(channel, message);
}

// Sent on opening with whatever ticket is at hand, and again once the fetch ends on an open
// socket. Without a ticket nothing is sent.
void Client::SendProof() {
    const std::string ticket = PhotonRuntimeConfigLoader::Ticket();
    if (!ticket.empty())
        SendSocketMessage(QString::fromStdString(WriteJson(chat::WebSocketProofEnvelope<>{"prove", ticket})));
}

void Client::CloseSocket() {
    // Destroying it aborts it without a close handshake, and none of its events follow.
    socket.reset();
    // No close event will follow to clear this, and a flag left set would make `ConnectIfNeeded`
    // return every time. `desiredChannels` is kept, so the next socket subscribes to the same
    // channels.
    isConnecting = false;
    subscribedChannels.clear();
}

void Client::SubscribeInternal(const QString& channel, ISharedPhotonChatListener* listener) {
    const QString name = NormalizeChatChannel(channel);
    if (name.isEmpty()) return;
    desiredChannels.insert(name);
    // Without a listener the channel is just noted as wanted; `HandleSocketOpen` subscribes to it.
    if (!listener) return ConnectIfNeeded();

    listenersByChannel.Add(name, listener);
    ConnectIfNeeded();
    // On a socket that is not open yet, `HandleSocketOpen` sends the request and gives the notice
    // later.
    if (!IsSocketOpen()) return;
    subscribedChannels.insert(name);
    SendSocketMessage(WriteSubscriptionEnvelope("subscribe", name));
    // Success is reported from within this call, without waiting for the server, whose
    // "subscribed" reply `ReadSocketMessage` ignores.
    listener->OnSharedPhotonChatSubscribed({name}, {true});
}

void Client::UnsubscribeInternal(const QString& channel, ISharedPhotonChatListener* listener) {
    const QString name = NormalizeChatChannel(channel);
    if (name.isEmpty()) return;
    // The channel is kept when `Remove` returns false. A null listener skips this test and gives
    // the channel up whoever else listens.
    if (listener && listenersByChannel.Has(name) && !listenersByChannel.Remove(name, listener)) return;

    desiredChannels.erase(name);
    subscribedChannels.erase(name);
    if (IsSocketOpen()) SendSocketMessage(WriteSubscriptionEnvelope("unsubscribe", name));
    if (desiredChannels.empty()) CloseSocket();
}

void Client::UnregisterListenerInternal(ISharedPhotonChatListener* listener) {
    for (const QString& emptied : listenersByChannel.RemoveEverywhere(listener)) {
        desiredChannels.erase(emptied);
        subscribedChannels.erase(emptied);
    }
    if (desiredChannels.empty()) CloseSocket();
}

bool Client::PublishInternal(const QString& channel, const ChatMessage& message) {
    const QString name = NormalizeChatChannel(channel);
    if (message.IsAbsent() || name.isEmpty()) return false;
    // Publishing makes a channel wanted just as subscribing does, so it can open the connection
    // and keeps it up afterwards.
    desiredChannels.insert(name);
    ConnectIfNeeded();
    // A message published before the socket opens is not kept: the caller gets false and has to
    // publish again.
    if (!IsSocketOpen()) return false;
    if (heldPublishes.IsHolding()) return heldPublishes.Add(name, message);

    const auto envelope = TryBuildEnvelope(name, message, WebSocketChatNow());
    if (!envelope) return false;
    SendSocketMessage(QString::fromStdString(WriteJson(*envelope)));
    return true;
}

void Client::SendSocketMessage(const QString& json) {
    if (!IsSocketOpen() || socket->SendText(json)) return;
    const SocketId id = socketId;
    // Queued rather than reported here, since this may run inside a listener's own call to publish
    // or subscribe.
    EnqueueMainThreadAction([this, id] { HandleSocketError(id, "WebSocket send failed"); });
}

void Client::HandleSocketOpen(SocketId id) {
    if (!IsCurrentSocket(id)) return;
    isConnecting = false;
    SendProof();
    // Set before the notice, so that a listener asking `IsSubscribed` during it already gets true.
    subscribedChannels = desiredChannels;
    listenersByChannel.NotifyAll(
        [](ISharedPhotonChatListener& listener) { listener.OnSharedPhotonChatConnected(); });
    // Loops over a copy, because a listener may subscribe or unsubscribe in its notice and so
    // change the set.
    for (const QString& channel : std::set(subscribedChannels)) {
        SendSocketMessage(WriteSubscriptionEnvelope("subscribe", channel));
        listenersByChannel.NotifyChannel(channel, [&channel](ISharedPhotonChatListener& listener) {
            listener.OnSharedPhotonChatSubscribed({channel}, {true});
        });
    }
}

void Client::HandleSocketError(SocketId id, const QString& message) {
    // A socket that has been replaced must not free the attempt that replaced it.
    if (IsCurrentSocket(id)) isConnecting = false;
    listenersByChannel.NotifyAll([&message](ISharedPhotonChatListener& listener) {
        listener.OnSharedPhotonChatDebugReturn(ISharedPhotonChatListener::ErrorLevel, message);
    });
}

// The wanted channels survive a close, which is what makes `KeepConnectionAlive` connect again.
void Client::HandleSocketClose(SocketId id) {
    if (!IsCurrentSocket(id)) return;
    isConnecting = false;
    subscribedChannels.clear();
    listenersByChannel.NotifyAll(
        [](ISharedPhotonChatListener& listener) { listener.OnSharedPhotonChatDisconnected(); });
}

void Client::HandleSocketMessage(const QString& text) {
    // An ignorable frame matches none of the branches below and ends here.
    const WebSocketChatIncoming incoming = ReadSocketMessage(text, WebSocketChatNow());
    if (const auto* failure = std::get_if<WebSocketChatParseFailure>(&incoming)) {
        LogWarning("[WebSocket Chat] Message parse failed: " + failure->message);
    } else if (const auto* error = std::get_if<WebSocketChatServerError>(&incoming)) {
        listenersByChannel.NotifyAll([error](ISharedPhotonChatListener& listener) {
            listener.OnSharedPhotonChatDebugReturn(ISharedPhotonChatListener::ErrorLevel, error->text);
        });
    } else if (const auto* delivery = std::get_if<WebSocketChatDelivery>(&incoming)) {
        listenersByChannel.NotifyChannel(delivery->channel, [delivery](ISharedPhotonChatListener& listener) {
            listener.OnSharedPhotonChatMessages(delivery->channel, {delivery->sender}, {delivery->payload});
        });
    }
}

void Client::EnqueueMainThreadAction(std::function<void()> action) {
    if (action) mainThreadActions.push_back(std::move(action));
}

void Client::FlushMainThreadActions() {
    // Actions queued meanwhile run in this same drain.
    while (!mainThreadActions.empty()) {
        // Taken out of the queue before it runs, so that an action that throws is not repeated and
        // one that adds to or clears the queue does not disturb itself.
        const auto action = std::move(mainThreadActions.front());
        mainThreadActions.pop_front();
        // A failing listener ends its own action but not the rest of the queue.
        try {
            action();
        } catch (const std::exception& failure) {
            LogWarning(QString("[WebSocket Chat] Main thread action failed: ") + failure.what());
        }
    }
}

void Client::KeepConnectionAlive() {
    if (desiredChannels.empty() || IsSocketOpen() || isConnecting) return;
    // The interval counts from the start of the last attempt. One started at 100 s that fails at
    // 101 s is repeated at 105 s, while a connection lost at 160 s is retried in the same frame.
    if (App().time.real < nextReconnectTime) return;
    ConnectIfNeeded();
}

}  // namespace kestrun
