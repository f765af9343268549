/*
 * Walks the milestone list once to place a score, then pairs the entry reached with its follower
 * and works out how full the bar is.
 */
#include "community/rankings/rank_progress.h"

#include <algorithm>

namespace kestrun {

RankProgress RankProgress::Of(const std::vector<std::optional<RankMilestone>>& ranks, int score) {
    if (ranks.empty()) return {};
    std::size_t currentIndex = 0;
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        // The last match in list order wins: with requirements 0, 100 and 300, a score of 150 ends
        // at index 1.
        if (ranks[i] && ranks[i]->RequiredScore() <= score) currentIndex = i;
    }
    const std::size_t nextIndex = std::min(currentIndex + 1, ranks.size() - 1);
    // The pointers lead into the caller's list, so the result holds only while that list stays as
    // it is.
    const auto entry = [&ranks](std::size_t i) { return ranks[i] ? &*ranks[i] : nullptr; };

    RankProgress shown{entry(currentIndex), entry(nextIndex)};
    if (currentIndex == nextIndex) {
        shown.progress = 1;
        return shown;
    }
    // No bar towards or from a rank that is not there.
    if (!shown.current || !shown.next) return shown;
    const double from = shown.current->RequiredScore();
    const double to = shown.next->RequiredScore();
    // From 100 to 300, a score of 150 gives 50 / 200 = 0.25. Requirements that do not rise skip
    // the division and fill the bar.
    shown.progress = from < to ? static_cast<float>(std::clamp((score - from) / (to - from), 0.0, 1.0)) : 1;
    return shown;
}

}  // namespace kestrun
