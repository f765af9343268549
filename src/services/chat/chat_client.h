#pragma once

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <set>

#include "protocol/realtime/chat_messages.h"
#include "protocol/realtime/rate_limit.h"
#include "services/realtime/realtime_network.h"

namespace kestrun {

/// What a chat client tells, from `ChatClient::Service` alone.
class ChatClientListener {
public:
    virtual ~ChatClientListener() = default;

    virtual void OnConnected() = 0;
    virtual void OnDisconnected() = 0;
    virtual void OnChatStateChange(int state) = 0;
    virtual void OnSubscribed(const QStringList& channels, const QList<bool>& results) = 0;
    virtual void OnUnsubscribed(const QStringList& channels) = 0;
    virtual void OnGetMessages(const QString& channelName, const QStringList& senders,
                               const std::vector<chat::Content>& messages) = 0;
    virtual void OnPrivateMessage(const QString& sender, const chat::Content& message,
                                  const QString& channel) = 0;
    virtual void OnStatusUpdate(const QString& user, int status, bool gotMessage,
                                const chat::Content& message) = 0;
    virtual void OnUserSubscribed(const QString& channel, const QString& user) = 0;
    virtual void OnUserUnsubscribed(const QString& channel, const QString& user) = 0;
    virtual void DebugReturn(int level, const QString& message) = 0;
};

/// A client of the chat service. It keeps within the service's bounds, so that what it accepts is never
/// a reason to drop it; an operation that gives false has sent nothing.
class ChatClient : public QObject, private HostListener {
public:
    // The codes of `State`; only these two are fixed.
    static constexpr int Uninitialized = 0;
    static constexpr int Disconnected = 11;

    enum class State {
        Uninitialized = ChatClient::Uninitialized,
        ConnectingToServer = 1,
        /// Connected, and waiting for the answer to the hello.
        Authenticating = 2,
        ConnectedToFrontEnd = 3,
        Disconnecting = 4,
        Disconnected = ChatClient::Disconnected
    };

    enum class LogLevel { Off = 0, Error = 1, Warning = 2, Info = 3, All = 5 };

    static constexpr int OnlineStatus = 2;

    struct Settings {
        QString appId;
        QString appVersion;
        QString fixedRegion;
        LogLevel networkLogging = LogLevel::Error;
    };

    ChatClient(RealtimeNetwork& network, ChatClientListener& listener)
        : network(network), listener(listener) {}
    ~ChatClient() override;

    /// Sends, receives and tells the listener. The service drops a client that goes 5 s without it.
    void Service();
    /// Serves itself between frames, also during a pause, until it is destroyed.
    void ServeBetweenFrames();

    /// Must not be blank.
    QString authUserId;

    State CurrentState() const { return state; }
    bool CanChat() const { return state == State::ConnectedToFrontEnd; }

    /// Ends in `OnConnected` or `OnDisconnected`. False with a blank app id or user id, or while connected.
    bool ConnectUsingSettings(const Settings& settings);
    /// Gives `OnDisconnected`, as ended by this client.
    void Disconnect();
    /// Proves `authUserId` to the service, at once when connected and again on each connection; empty
    /// proves nothing, and the service then passes on nothing in the name of an id that has a key.
    void SetTicket(std::string newTicket);

    bool SetOnlineStatus(int status);
    bool Subscribe(const QStringList& channels, int historyCount);
    bool Unsubscribe(const QStringList& channels);
    /// On a channel that the service has confirmed, within the publishing rate.
    bool PublishMessage(const QString& channel, const chat::Content& message);

private:
    void OnConnected(PeerId peer) override;
    void OnMessage(PeerId peer, std::string_view bytes) override;
    void OnDisconnected(PeerId peer, DisconnectCause cause) override;

    void Handle(const chat::Welcome& welcome);
    void Handle(const chat::Subscribed& subscribed);
    void Handle(const chat::Unsubscribed& unsubscribed);
    void Handle(const chat::ChannelMessages& batch);
    void Handle(const chat::PrivateMessage& message);
    void Handle(const chat::StatusUpdate& update);
    void Handle(const chat::UserSubscribed& subscribed);
    void Handle(const chat::UserUnsubscribed& unsubscribed);

    chat::Hello MakeHello(const Settings& with) const;
    bool IsWithinBounds(const chat::ServerMessage& message) const;
    bool Send(const chat::ClientMessage& message);
    void SetState(State next);
    void Log(LogLevel level, const QString& message);
    void End(DisconnectCause cause);

    RealtimeNetwork& network;
    ChatClientListener& listener;
    Settings settings;
    State state = State::Uninitialized;
    std::unique_ptr<Host> connection;
    /// Why the connection has ended, until that has been told.
    std::optional<DisconnectCause> endedBy;
    /// What waits for `Service`, so that nothing is told inside the call that asked.
    std::deque<std::function<void()>> notices;
    /// Those asked for or confirmed: the service's limit counts both.
    std::set<std::string> heldChannels;
    std::set<std::string> confirmedChannels;
    RateLimit publishes{chat::ClientPublishesPerSecond, chat::ClientPublishBurst};
    std::uint32_t connectStartedAt = 0;
    std::string ticket;
    /// False once destroyed, which a listener may do to it while it tells.
    std::shared_ptr<bool> isAlive = std::make_shared<bool>(true);
};

QString ToString(ChatClient::State state);

}  // namespace kestrun
