#include "server/store/score_pace.h"

#include <algorithm>
#include <functional>

namespace kestrun {

bool ScorePace::Take(const std::string& uid, UnixTime now) {
    const std::size_t key = std::hash<std::string>()(uid);
    const auto found = restedAt.find(key);
    const bool isKnown = found != restedAt.end();
    const UnixTime rested = isKnown ? std::max(found->second, now) : now;
    if (rested - now > (BattlesInABurst - 1) * SecondsPerBattle) return false;
    if (!isKnown && restedAt.size() >= MaxPlayers) {
        // At most once a second, as it walks them all.
        if (sweptAt != now) {
            sweptAt = now;
            std::erase_if(restedAt, [&](const auto& entry) { return entry.second <= now; });
        }
        // A flood of made-up players must not push out the pace of the real ones.
        if (restedAt.size() >= MaxPlayers) return false;
    }
    restedAt[key] = rested + SecondsPerBattle;
    return true;
}

}  // namespace kestrun
