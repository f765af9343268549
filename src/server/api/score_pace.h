#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace kestrun {

/// Keeps every player's points from moving faster than battles can be played: one change for each
/// `SecondsPerBattle`, and a few more after a rest, for results that were sent late. On a steady clock, which
/// no setting of the system's time moves; only in memory, as a restart costs a cheater at most one burst.
class ScorePace {
public:
    using Seconds = std::int64_t;

    /// A countdown of 5 s, a battle and the way back to the lobby.
    static constexpr Seconds SecondsPerBattle = 10;
    static constexpr int BattlesInABurst = 3;
    static constexpr std::size_t MaxPlayers = 100'000;

    /// Whether a change of the player's points may apply at `now`.
    bool Allows(const std::string& uid, Seconds now) const;
    /// Counts a change that applied. A full table forgets the player who has rested longest.
    void Spend(const std::string& uid, Seconds now);

    std::size_t Size() const { return restedAt.size(); }

private:
    /// When each player's allowance is whole again; a player whose time has come needs no entry. By a hash
    /// of the id, which takes a third of the memory: two players whose hashes meet would share a pace.
    std::unordered_map<std::size_t, Seconds> restedAt;
    Seconds sweptAt = -1;
};

}  // namespace kestrun
