#include "server/api/score_pace.h"

#include <algorithm>
#include <functional>

namespace kestrun {

bool ScorePace::Allows(const std::string& uid, Seconds now) const {
    const auto found = restedAt.find(std::hash<std::string>()(uid));
    return found == restedAt.end() || found->second - now <= (BattlesInABurst - 1) * SecondsPerBattle;
}

void ScorePace::Spend(const std::string& uid, Seconds now) {
    const std::size_t key = std::hash<std::string>()(uid);
    const auto found = restedAt.find(key);
    if (found != restedAt.end()) {
        found->second = std::max(found->second, now) + SecondsPerBattle;
        return;
    }
    if (restedAt.size() >= MaxPlayers) {
        // At most once a second, as it walks them all.
        if (sweptAt != now) {
            sweptAt = now;
            std::erase_if(restedAt, [&](const auto& entry) { return entry.second <= now; });
        }
        // Rather than refuse everyone new, forget whoever comes back soonest to a whole allowance.
        if (restedAt.size() >= MaxPlayers) {
            restedAt.erase(
                std::ranges::min_element(restedAt, {}, [](const auto& entry) { return entry.second; }));
        }
    }
    restedAt[key] = now + SecondsPerBattle;
}

}  // namespace kestrun
