#pragma once

#include <deque>
#include <set>

#include "community/chat/chat_listener_sets.h"
#include "community/chat/held_publishes.h"
#include "engine/single_instance.h"
#include "services/chat/web_socket_network.h"

namespace kestrun {

/// The process's one connection to the game's WebSocket chat server, with the same operations and
/// notices as `SharedPhotonChatClient`. The socket's events wait in a queue for the start of the next
/// frame, so that listeners hear of them only there.
class SharedWebSocketChatClient : public Behaviour, public SingleInstance<SharedWebSocketChatClient> {
    Q_OBJECT

public:
    static constexpr auto ObjectName = "Shared WebSocket Chat Client";
    /// From the start of one attempt to the earliest next one.
    static constexpr float ReconnectSeconds = 5;

    static bool CanChat();
    static void Configure(const QString& url);
    static void EnsureConnected(const QString& url, Behaviour* runner);
    static void Subscribe(const QString& channel, ISharedPhotonChatListener* listener, const QString& url,
                          Behaviour* runner);
    static void Unsubscribe(const QString& channel, ISharedPhotonChatListener* listener);
    static void UnregisterListener(ISharedPhotonChatListener* listener);
    static bool IsSubscribed(const QString& channel);
    /// True when the send was started.
    static bool PublishMessage(const QString& channel, const ChatMessage& message);

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool isPaused) override;
    void OnDestroy() override;

private:
    /// Which socket an event came from: each attempt has its own number.
    using SocketId = std::uint64_t;

    bool IsSocketOpen() const { return socket && socket->IsOpen(); }
    bool IsCurrentSocket(SocketId id) const { return socket && id == socketId; }

    void ConfigureInternal(const QString& url);
    void ConnectIfNeeded();
    void CloseSocket();
    void SubscribeInternal(const QString& channel, ISharedPhotonChatListener* listener);
    void UnsubscribeInternal(const QString& channel, ISharedPhotonChatListener* listener);
    void UnregisterListenerInternal(ISharedPhotonChatListener* listener);
    bool PublishInternal(const QString& channel, const ChatMessage& message);
    void SendSocketMessage(const QString& json);
    /// Proves our id to the relay, so that it passes on what we say in our name.
    void SendProof();
    Routine ProveWithFreshTicket(SocketId id);

    void HandleSocketOpen(SocketId id);
    void HandleSocketError(SocketId id, const QString& message);
    void HandleSocketClose(SocketId id);
    void HandleSocketMessage(const QString& text);

    void EnqueueMainThreadAction(std::function<void()> action);
    void FlushMainThreadActions();
    void KeepConnectionAlive();

    ChatListenerSets listenersByChannel;
    std::set<QString> desiredChannels;
    std::set<QString> subscribedChannels;
    std::deque<std::function<void()>> mainThreadActions;
    std::unique_ptr<WebSocket> socket;
    SocketId socketId = 0;
    QString socketUrl;
    bool isConnecting = false;
    double nextReconnectTime = 0;
    HeldPublishes heldPublishes;
};

}  // namespace kestrun
