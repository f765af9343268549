#pragma once

#include "core/player/rank_progression_config.h"

namespace kestrun {

/// Where a score stands on the way from one milestone of the list to the next, by list order: the last
/// milestone reached is the current one, and the first one is current for a score below them all.
struct RankProgress {
    /// Null for an empty entry of the list, which shows as no rank.
    const RankMilestone* current = nullptr;
    const RankMilestone* next = nullptr;
    /// From 0 to 1.
    float progress = 0;

    static RankProgress Of(const std::vector<std::optional<RankMilestone>>& ranks, int score);
};

}  // namespace kestrun
