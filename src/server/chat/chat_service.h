#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "protocol/realtime/chat_messages.h"
#include "protocol/realtime/host.h"
#include "protocol/realtime/rate_limit.h"
#include "server/rooms/room_records.h"

namespace kestrun {

/// Keeps the channels of each audience and relays what is published on one to all its subscribers. It runs
/// on one thread and sees one message at a time. A client that breaks the protocol loses its connection,
/// and nobody else anything.
class ChatService : public HostListener {
public:
    /// Of all publishers together: some fifty talking players, and every lobby's announcements.
    static constexpr float RelaysPerSecond = 100;
    static constexpr float RelayBurst = 200;
    /// Each publisher is relayed at most its share of the service's rate among those who published in the
    /// last `FairShareMilliseconds`, and all shares together leave room: a crowd at its own full rates
    /// cannot keep another player from being heard.
    static constexpr std::uint32_t FairShareMilliseconds = 5000;
    static constexpr float SharedPart = 0.8F;
    /// Seconds of its share that a publisher may save up, within what it may send.
    static constexpr float ShareBurstSeconds = 5;

    /// With `records`, a peer proves its id with their tickets, and a publish under an id that has a key
    /// goes on only from a peer that proved it; without, every id is taken on trust.
    explicit ChatService(Host& host, std::function<std::uint32_t()> clock = SteadyMilliseconds,
                         const RoomRecords* records = nullptr)
        : host(host), clock(std::move(clock)), records(records) {}

    void OnConnected(PeerId peer) override;
    void OnMessage(PeerId peer, std::string_view bytes) override;
    void OnDisconnected(PeerId peer, DisconnectCause cause) override;

    std::size_t ChannelCount() const { return subscribers.size(); }

private:
    using ChannelKey = std::pair<chat::Audience, std::string>;

    struct Client {
        PeerId peer = 0;
        /// From its hello on.
        std::optional<chat::Hello> hello;
        std::set<std::string> channels;
        std::int32_t status = 0;
        RateLimit publishes{chat::MaxPublishesPerSecond, chat::MaxPublishBurst};
        /// Of its fair share, which changes with the number of publishers.
        float shareTokens = chat::MaxPublishBurst;
        std::uint32_t shareTime = 0;
        std::optional<std::uint32_t> lastPublish;
        /// The player id that a ticket proved, if any.
        std::string provenUid;
    };

    // Each is false when the client has broken the protocol.
    bool Handle(Client& client, chat::Hello& hello);
    bool Handle(Client& client, chat::SetStatus& status);
    bool Handle(Client& client, chat::Subscribe& subscribe);
    bool Handle(Client& client, chat::Unsubscribe& unsubscribe);
    bool Handle(Client& client, chat::Publish& publish);
    bool Handle(Client& client, chat::Prove& proof);
    /// Whether the client may name `uid` as a message's sender: an id with a key only once it proved it.
    bool MaySpeakFor(const Client& client, const std::string& uid) const;

    bool TakeFairShare(Client& client, std::uint32_t now);
    void Leave(Client& client, const std::string& channel);
    void Tell(PeerId peer, const chat::ServerMessage& message);

    Host& host;
    std::function<std::uint32_t()> clock;
    const RoomRecords* records;
    std::unordered_map<PeerId, Client> clients;
    /// In order of subscription.
    std::map<ChannelKey, std::vector<PeerId>> subscribers;
    RateLimit relays{RelaysPerSecond, RelayBurst};
    /// Every publish of the last `FairShareMilliseconds`, and how many publishers made them.
    std::deque<std::pair<std::uint32_t, PeerId>> recentPublishes;
    int recentPublishers = 0;
};

}  // namespace kestrun
