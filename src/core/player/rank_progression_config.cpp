/*
 * Reads the rank list from a JSON asset and finds the rank for a score by scanning the whole list.
 */
#include "core/player/rank_progression_config.h"

#include "engine/json.h"

namespace kestrun {

BOOST_DESCRIBE_STRUCT(RankMilestone, (), (rankName, rankImage, requiredScore, rankNameKey))

void RankProgressionConfig::Load(const QString& path) {
    setObjectName(path);
    ranks = ReadJsonAsset<decltype(ranks)>(path);
}

const RankMilestone* RankProgressionConfig::GetRankForScore(int score) const {
    const RankMilestone* best = nullptr;
    for (const auto& rank : ranks) {
        if (!rank || score < rank->RequiredScore()) continue;
        // With ranks at 0, 100 and 100, a score of 150 ends on the second 100.
        if (!best || rank->RequiredScore() >= best->RequiredScore()) best = &*rank;
    }
    return best;
}

}  // namespace kestrun
