#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "server/rooms/room_tickets.h"
#include "server/store/battle_journal.h"
#include "server/store/bound_ids.h"

namespace kestrun {

/// What the game room service saw, for the services that games cannot be trusted about: the voice service
/// asks who is in a game room, and the API whether a match result was a battle; and who may speak for which
/// id, for the rooms, the voice and the chat. Any thread.
class RoomRecords {
public:
    /// Unclaimed battles beyond these are forgotten, the oldest first.
    static constexpr std::size_t MaxBattles = 20'000;

    /// A game room, as both services name it: the audience's region and version, and the room's name.
    using RoomKey = std::string;

    /// A member is known by the id that its peer proved, or, having proved none, by its address alone.
    void Enter(const RoomKey& room, std::uint32_t origin, const std::string& provenUid, int maxPlayers);
    void Leave(const RoomKey& room, std::uint32_t origin, const std::string& provenUid);
    /// The members of the room known as the asker is: those who proved `provenUid`, or for an asker who
    /// proved nothing, those from `origin` who proved nothing either; and the room's size. 0 and 0 for no
    /// such room.
    std::pair<int, int> Members(const RoomKey& room, std::uint32_t origin,
                                const std::string& provenUid) const;

    /// From now on each battle is kept in `journal` too, and those that it kept already count again.
    void Keep(BattleJournal& journal);

    /// How a battle names a player whose peer did not prove its id: such a side counts only for an id that
    /// no key has written for, as anybody may speak for that.
    static std::string Unproven(const std::string& uid) { return '?' + uid; }

    /// A battle whose winner was agreed on in a room of the two.
    void RecordBattle(const std::string& winnerUid, const std::string& loserUid);
    /// Whether such a battle is on record, which it then no longer is: a result counts once.
    bool ClaimBattle(const std::string& winnerUid, const std::string& loserUid);

    /// Given by the API, taken by the rooms; `clock` is the API's, seconds since 1970.
    RoomTickets tickets;
    /// Filled by the API, asked by the chat services of each sender.
    BoundIds boundIds;
    std::function<std::int64_t()> clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };

private:
    struct GameRoom {
        int maxPlayers = 0;
        std::map<std::string, int> members;
    };
    using Pair = std::pair<std::string, std::string>;

    mutable std::mutex lock;
    std::map<RoomKey, GameRoom> rooms;
    /// Only unclaimed ones, by when each was recorded. A claim takes its pair's oldest, so the oldest of all
    /// is also the oldest of its pair.
    std::map<std::uint64_t, Pair> battles;
    /// The same, by pair; one pair's are in the order recorded.
    std::multimap<Pair, std::uint64_t> battlesByPair;
    std::uint64_t battlesRecorded = 0;
    BattleJournal* journal = nullptr;
};

}  // namespace kestrun
