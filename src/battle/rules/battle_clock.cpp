/*
 * Turns a battle's start time into the seconds until it begins and the seconds it has left.
 * Neither result stops at zero: the first goes negative after the start, the second after the end.
 */
#include "battle/rules/battle_clock.h"

#include <algorithm>

#include "engine/maths.h"
#include "services/realtime/server_clock.h"

namespace kestrun {

float BattleClock::SecondsToStart(Now now, float countdownSeconds) const {
    if (!hasStartTime) return countdownSeconds;
    // Narrowed, so that a whole number of seconds is not rounded up for the sum's last bit.
    if (!isRoomBattle) return static_cast<float>(localStartTime - now.real);
    return static_cast<float>(MillisecondsBetween(now.server, startServerTime)) / 1000;
}

float BattleClock::GetBattleTimeRemaining(Now now, float battleDurationSeconds) const {
    // A positive length chosen for the match wins over the caller's default.
    const float length =
        std::max(1.0f, activeBattleDurationSeconds > 0 ? activeBattleDurationSeconds : battleDurationSeconds);
    if (!isRoomBattle) return static_cast<float>(length + (localStartTime - now.real));
    if (!hasStartTime) return length;
    return length - static_cast<float>(MillisecondsBetween(startServerTime, now.server)) / 1000;
}

std::int32_t ServerTimeAfter(std::int32_t serverTime, float seconds) {
    // Added as unsigned, which wraps, where signed overflow would be undefined: 2147483000 plus
    // one second gives -2147483296.
    const auto milliseconds = static_cast<std::uint32_t>(RoundToInt(seconds * 1000.0f));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(serverTime) + milliseconds);
}

}  // namespace kestrun
