#pragma once

#include <cstdint>

namespace kestrun {

/// When the battle starts and how long it lasts. A bot battle counts on the local real-time clock, a room
/// battle on the room's server time, which both clients share.
struct BattleClock {
    /// This moment on both clocks: real seconds, and the server's wrapping milliseconds.
    struct Now {
        double real = 0;
        std::int32_t server = 0;
    };

    bool isRoomBattle = false;
    bool hasStartTime = false;
    /// Real seconds, in a bot battle.
    double localStartTime = 0;
    /// Server milliseconds, in a room battle.
    std::int32_t startServerTime = 0;
    float activeBattleDurationSeconds = 0;

    /// The whole countdown while no start is known.
    float SecondsToStart(Now now, float countdownSeconds) const;
    /// Without a length chosen for this match, `battleDurationSeconds`; never less than a second.
    float GetBattleTimeRemaining(Now now, float battleDurationSeconds) const;
};

/// `seconds` after `serverTime`, across the wrap. Rounded in floats, so that a half millisecond goes to even.
std::int32_t ServerTimeAfter(std::int32_t serverTime, float seconds);

}  // namespace kestrun
