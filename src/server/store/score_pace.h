#pragma once

#include <string>
#include <unordered_map>

#include "server/store/database.h"

namespace kestrun {

/// Keeps every player's points from moving faster than battles can be played: one change for each
/// `SecondsPerBattle`, and a few more after a rest, for results that were sent late. Only in memory, as a
/// restart costs a cheater at most one burst.
class ScorePace {
public:
    /// A countdown of 5 s, a battle and the way back to the lobby.
    static constexpr UnixTime SecondsPerBattle = 10;
    static constexpr int BattlesInABurst = 3;
    static constexpr std::size_t MaxPlayers = 100'000;

    /// Whether the player's points may change at `now`; if so, that is counted.
    bool Take(const std::string& uid, UnixTime now);

private:
    /// When each player's allowance is whole again; a player whose time has come needs no entry. By a hash
    /// of the id, which takes a third of the memory: two players whose hashes meet would share a pace.
    std::unordered_map<std::size_t, UnixTime> restedAt;
    UnixTime sweptAt = 0;
};

}  // namespace kestrun
