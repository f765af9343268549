#pragma once

#include <set>

#include "community/chat/chat_listener_sets.h"
#include "community/chat/held_publishes.h"
#include "engine/single_instance.h"
#include "services/chat/chat_client.h"

namespace kestrun {

/// The process's one connection to the realtime chat service, shared by every listener: it subscribes
/// each wanted channel once, keeps the connection up and hands each notice to the listeners concerned.
class SharedPhotonChatClient : public Behaviour,
                               public SingleInstance<SharedPhotonChatClient>,
                               private ChatClientListener {
    Q_OBJECT

public:
    static constexpr auto ObjectName = "Shared Photon Chat Client";

    FIELD(bool, keepConnected, true)
    FIELD(float, reconnectCheckSeconds, 5)

    static bool CanChat();
    /// Connects once the realtime services' configuration has been fetched. That wait runs on this
    /// client's own object whatever `runner` is, so that it ends even when the runner goes first.
    static void EnsureConnected(Behaviour* runner);
    static void Subscribe(const QString& channel, ISharedPhotonChatListener* listener, Behaviour* runner);
    static void Unsubscribe(const QString& channel, ISharedPhotonChatListener* listener);
    static void UnregisterListener(ISharedPhotonChatListener* listener);
    static bool IsSubscribed(const QString& channel);
    /// False unless the channel is confirmed and the service took the message; nothing waits for later.
    static bool PublishMessage(const QString& channel, const ChatMessage& message);

protected:
    void Awake() override { ClaimInstanceForRun(); }
    void Update() override { KeepConnectionAlive(); }
    void OnApplicationPause(bool isPaused) override;
    void OnDestroy() override;

private:
    void ConnectAfterConfig();
    void ConnectChat();
    /// Proves our id to the service with a ticket that is fresh, once there is one.
    Routine ProveWithFreshTicket();
    bool IsServiceConnecting() const;
    bool ServiceCanChat() const { return chatClient && chatClient->CanChat(); }
    void AddListener(const QString& channel, ISharedPhotonChatListener* listener);
    void RequestSubscriptionIfReady(const QString& channel);
    void RequestAllSubscriptionsIfReady();
    void RemoveListener(const QString& channel, ISharedPhotonChatListener* listener);
    void UnregisterListenerInternal(ISharedPhotonChatListener* listener);
    /// Wanted by nobody any more.
    void DropChannel(const QString& channel);
    bool Publish(const QString& channel, const ChatMessage& message);
    void KeepConnectionAlive();
    void ForgetSubscriptions();
    /// To the listeners of each channel, or to all when none is named.
    void NotifyChannels(const QStringList& channels, const ChatListenerSets::Notice& notice) const;

    HeldPublishes heldPublishes;

    void OnConnected() override;
    void OnDisconnected() override;
    void OnChatStateChange(int state) override;
    void OnSubscribed(const QStringList& channels, const QList<bool>& results) override;
    void OnUnsubscribed(const QStringList& channels) override;
    void OnGetMessages(const QString& channelName, const QStringList& senders,
                       const std::vector<chat::Content>& messages) override;
    void OnPrivateMessage(const QString& sender, const chat::Content& message,
                          const QString& channel) override;
    void OnStatusUpdate(const QString& user, int status, bool gotMessage,
                        const chat::Content& message) override;
    void OnUserSubscribed(const QString& channel, const QString& user) override;
    void OnUserUnsubscribed(const QString& channel, const QString& user) override;
    void DebugReturn(int level, const QString& message) override;

    ChatListenerSets listenersByChannel;
    std::set<QString> desiredChannels;
    std::set<QString> subscribedChannels;
    std::set<QString> pendingSubscribeChannels;
    std::unique_ptr<ChatClient> chatClient;
    bool photonConfigReady = false;
    bool waitingForPhotonConfig = false;
    double nextReconnectCheckTime = 0;
};

}  // namespace kestrun
