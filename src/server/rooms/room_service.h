#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <utility>

#include "protocol/realtime/host.h"
#include "protocol/realtime/rate_limit.h"
#include "protocol/realtime/room_messages.h"
#include "server/rooms/room_records.h"

namespace kestrun {

/// Keeps the rooms and passes messages between the players in each. It runs on one thread, which makes
/// every write atomic. A client that breaks the protocol loses its connection, and nobody else anything.
class RoomService : public HostListener {
public:
    /// The game's rooms, or the voice rooms beside them, which only the game room's players may enter.
    enum class Kind { Game, Voice };

    // Room numbers are few enough to guess, so an entry by name that fails is a probe, and probes are
    // budgeted for each player and, much larger, for each address: a carrier's hundreds of players share
    // one. Spent, an entry by name finds nothing. A friend room lives 20 s, in which 100 addresses find
    // fewer than 1 % of the rooms; the griefer among a carrier's players spends only their own share.
    static constexpr float ProbesOfAPlayerInABurst = 6;
    static constexpr float ProbesOfAPlayerPerSecond = 0.1F;
    static constexpr float ProbesOfAnAddressInABurst = 40;
    static constexpr float ProbesOfAnAddressPerSecond = 0.6F;
    /// Time for a full quick room's master to write the start, as the guest's own bound is.
    static constexpr rooms::Clock QuickStartBoundMilliseconds = 18'000;
    /// How long a master whose quick room never started is matched with nobody.
    static constexpr rooms::Clock ShunMilliseconds = 5 * 60'000;
    /// So many full quick rooms left before their start within a minute are a griefer's, who is then matched
    /// with nobody as long; a player whose network fails now and then leaves fewer.
    static constexpr int EarlyLeavesOfAGriefer = 3;
    static constexpr rooms::Clock EarlyLeavesWithinMilliseconds = 60'000;

    /// With `records`, a game service tells them of its rooms and battles, and a voice service asks them.
    explicit RoomService(Host& host, std::function<rooms::Clock()> clock = SteadyMilliseconds,
                         RoomRecords* records = nullptr, Kind kind = Kind::Game)
        : host(host), clock(std::move(clock)), records(records), kind(kind) {}

    void OnConnected(PeerId peer) override;
    void OnMessage(PeerId peer, std::string_view bytes) override;
    void OnDisconnected(PeerId peer, DisconnectCause cause) override;

    std::size_t RoomCount() const { return roomsByName.size(); }
    /// For a run that is played again the same.
    void SeedNames(std::uint64_t seed) { nameSource.seed(seed); }

private:
    struct Client;

    struct Room {
        std::string name;
        rooms::RoomOptions options;
        /// Counts up across rooms, so that whoever has waited longest is joined first.
        std::uint64_t serial = 0;
        std::int32_t lastActor = 0;
        /// In order of arrival: the master client first.
        std::vector<Client*> members{};
        /// The player id of each actor present when the master last wrote the start, kept after it leaves:
        /// only they play its battle, and one who leaves mid-fight may still have won or lost it.
        std::map<std::int32_t, std::string> startedWith{};
        /// A quick room is made by a random join; once full, its master has a bound to start it.
        bool isQuick = false;
        std::optional<rooms::Clock> fullSince{};
        /// The id that its maker proved, if any: of its quick rooms, only the newest is found.
        std::string makerUid{};
    };

    struct Client {
        PeerId peer = 0;
        /// From its hello on.
        std::optional<rooms::Audience> audience;
        Room* room = nullptr;
        rooms::Player player;
        /// The player id that a ticket proved, if any.
        std::string provenUid;
    };

    // Each is false when the client has broken the protocol.
    bool Handle(Client& client, rooms::Hello& hello);
    bool Handle(Client& client, rooms::AskTime& ask);
    bool Handle(Client& client, rooms::Enter& enter);
    bool Handle(Client& client, rooms::Leave& leave);
    bool Handle(Client& client, rooms::SetAccess& access);
    bool Handle(Client& client, rooms::RoomProperties& write);
    bool Handle(Client& client, rooms::PlayerProperties& write);
    /// Passes on an event that decoded as `received`.
    void Relay(const Client& client, const rooms::Event& event, std::string_view received);
    bool Handle(Client& client, rooms::LoadScene& load);
    bool Handle(Client& client, rooms::Prove& proof);

    std::optional<rooms::Failure> TryEnter(Client& client, const rooms::Enter& enter);
    std::optional<rooms::Failure> TryJoin(Client& client, const rooms::Enter& enter);
    std::optional<rooms::Failure> CheckVoiceRoom(const Client& client, const std::string& name,
                                                 rooms::RoomOptions* options) const;
    bool MayProbe(const Client& client);
    void ChargeProbe(const Client& client);
    static bool IsRoomNumber(const std::string& name);
    std::optional<std::string> FreeNumberLike(const rooms::Audience& audience, const std::string& number);
    /// The player whose budget and standing an entry draws on.
    std::string PlayerKeyOf(const Client& client) const;
    /// The one whose quick rooms are not matched for a while.
    static std::string ShunKeyOf(const Client& client);
    bool IsShunned(const Client& client);
    /// Whether a random join by `client` may take `room`.
    bool IsMatchable(const Client& client, const Room& room);
    void NoteEarlyLeave(const Client& client, rooms::Clock now);
    void Shun(const std::string& key, rooms::Clock now);
    /// Forgets a quick room in the map of each id's.
    static void Forget(std::unordered_map<std::string, std::uint64_t>& rooms, const Room& room);
    /// The game room's members known as the client is (by the id it proved, or by its address when it
    /// proved none), and the room's size.
    std::pair<int, int> GameRoomMembers(const Client& client, const std::string& voiceRoom) const;
    bool IsKnownAs(const Client& client, const std::string& provenUid, std::uint32_t origin) const;
    bool IsGamePlayer(const Client& client, const std::string& voiceRoom) const {
        return GameRoomMembers(client, voiceRoom).first > 0;
    }
    bool IsMaster(const Client& client) const { return client.room->members.front() == &client; }
    bool MayWrite(const Client& client, const rooms::RoomProperties& write) const;
    void NoteStart(Room& room) const;
    void NoteBattle(const Room& room);
    RoomRecords::RoomKey KeyOf(const Client& client, const std::string& roomName) const;
    Room* FindRandomRoom(const Client& client, const rooms::Enter& enter);
    void Admit(Client& client, Room& room);
    void RemoveFromRoom(Client& client);

    void Tell(const Client& client, const rooms::ServerMessage& message,
              Delivery delivery = Delivery::Reliable);
    void TellRoom(const Room& room, const rooms::ServerMessage& message, const Client* except = nullptr,
                  Delivery delivery = Delivery::Reliable);
    void TellRoomBytes(const Room& room, std::string_view bytes, const Client* except, Delivery delivery);

    Host& host;
    std::function<rooms::Clock()> clock;
    RoomRecords* records;
    Kind kind;
    RateLimits<std::string> playerProbes{ProbesOfAPlayerPerSecond, ProbesOfAPlayerInABurst, 100'000};
    RateLimits<std::uint32_t> addressProbes{ProbesOfAnAddressPerSecond, ProbesOfAnAddressInABurst, 100'000};
    /// Until when each master whose quick room never started is matched with nobody.
    std::unordered_map<std::string, rooms::Clock> shunned;
    /// When each left full quick rooms before their start, the latest within the minute.
    std::unordered_map<std::string, std::deque<rooms::Clock>> leftEarly;
    /// The serial of the newest quick room that each proven id made, and of one that holds a guest who waits
    /// for its start: till then none of that id's others is found.
    std::unordered_map<std::string, std::uint64_t> newestQuickRoom;
    std::unordered_map<std::string, std::uint64_t> guestWaitingIn;
    /// By peer id, which are a host's slots, so few and dense. Rooms point at their members, so each is
    /// kept apart from the vector, which moves what it holds as it grows.
    std::vector<std::unique_ptr<Client>> clients;
    std::map<std::pair<rooms::Audience, std::string>, Room> roomsByName;
    std::uint64_t lastSerial = 0;
    std::mt19937_64 nameSource{std::random_device()()};
};

}  // namespace kestrun
