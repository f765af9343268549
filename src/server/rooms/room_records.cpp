/*
 * Counts who is in each game room and holds the battles that await a claim, all under one mutex.
 * Battles sit in two maps that share a serial number, one by age for dropping the oldest and one
 * by pair for claiming, so each change must touch both. Once `Keep` has set a journal, records and
 * claims are passed to it as well, still under the lock.
 */
#include "server/rooms/room_records.h"

#include "server/errors.h"

namespace kestrun {
namespace {

/// A full disk loses a battle to the next restart, not the rooms.
void KeepingGoing(const auto& write) {
    try {
        write();
    } catch (const SQLite::Exception& error) {
        LogServer(std::string("The battles on disk fell behind: ") + error.what());
    }
}

/// Who proved nothing shares a name with everybody from the same address who did not either.
std::string MemberKey(std::uint32_t origin, const std::string& provenUid) {
    // The prefixes keep the two kinds apart: origin 42 gives "@42", while a proven id "42" gives
    // "=42".
    return provenUid.empty() ? '@' + std::to_string(origin) : '=' + provenUid;
}

}  // namespace

void RoomRecords::Enter(const RoomKey& room, std::uint32_t origin, const std::string& provenUid,
                        int maxPlayers) {
    const std::scoped_lock locked(lock);
    GameRoom& entered = rooms[room];
    entered.maxPlayers = maxPlayers;
    // Counts entries, not names: a key that entered twice must leave twice before it is gone.
    ++entered.members[MemberKey(origin, provenUid)];
}

void RoomRecords::Leave(const RoomKey& room, std::uint32_t origin, const std::string& provenUid) {
    const std::scoped_lock locked(lock);
    const auto found = rooms.find(room);
    if (found == rooms.end()) return;
    auto& members = found->second.members;
    if (const auto at = members.find(MemberKey(origin, provenUid)); at != members.end() && --at->second <= 0)
        members.erase(at);
    if (members.empty()) rooms.erase(found);
}

std::pair<int, int> RoomRecords::Members(const RoomKey& room, std::uint32_t origin,
                                         const std::string& provenUid) const {
    const std::scoped_lock locked(lock);
    const auto found = rooms.find(room);
    if (found == rooms.end()) return {0, 0};
    const auto& members = found->second.members;
    const auto at = members.find(MemberKey(origin, provenUid));
    return {at == members.end() ? 0 : at->second, found->second.maxPlayers};
}

void RoomRecords::Keep(BattleJournal& kept) {
    // At start: what the last run left unclaimed counts again.
    for (const auto& [winnerUid, loserUid] : kept.Unclaimed()) RecordBattle(winnerUid, loserUid);
    // Locked only after the loop, as `RecordBattle` takes this same non-recursive mutex.
    const std::scoped_lock locked(lock);
    journal = &kept;
}

void RoomRecords::RecordBattle(const std::string& winnerUid, const std::string& loserUid) {
    const std::scoped_lock locked(lock);
    while (battles.size() >= MaxBattles) {
        const auto oldest = battles.begin();
        // Goes first, since it reads the pair out of `oldest`.
        battlesByPair.erase(battlesByPair.lower_bound(oldest->second));
        battles.erase(oldest);
    }
    Pair pair{winnerUid, loserUid};
    if (journal) KeepingGoing([&] { journal->Add(pair, MaxBattles); });
    // Both maps get the same number, so it goes up only in the second insertion, where the pair
    // can also be moved away.
    battlesByPair.emplace(pair, battlesRecorded);
    battles.emplace(battlesRecorded++, std::move(pair));
}

bool RoomRecords::ClaimBattle(const std::string& winnerUid, const std::string& loserUid) {
    const std::scoped_lock locked(lock);
    const Pair pair{winnerUid, loserUid};
    const auto oldest = battlesByPair.lower_bound(pair);
    // `lower_bound` may land on a later pair: with only (A, C) on record, a claim for (A, B) finds
    // (A, C).
    if (oldest == battlesByPair.end() || oldest->first != pair) return false;
    if (journal) KeepingGoing([&] { journal->Remove(pair); });
    battles.erase(oldest->second);
    battlesByPair.erase(oldest);
    return true;
}

}  // namespace kestrun
