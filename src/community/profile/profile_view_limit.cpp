/*
 * Keeps a sliding window over the caller's stamps, oldest first, and drops the expired ones before
 * it counts.
 */
#include "community/profile/profile_view_limit.h"

#include <algorithm>

#include "engine/maths.h"

namespace kestrun {

int ProfileViewLimit::TryConsume(std::deque<double>& viewTimes, int maxViews, double windowSeconds,
                                 double now) {
    const auto allowed = static_cast<std::size_t>(std::max(1, maxViews));
    const double window = std::max(1.0, windowSeconds);
    while (!viewTimes.empty() && now - window >= viewTimes.front()) viewTimes.pop_front();
    if (viewTimes.size() < allowed) {
        viewTimes.push_back(now);
        return 0;
    }
    // 0 would mean a counted view: with 0.4 seconds left the answer is 1.
    return std::max(1, CeilToInt(window - (now - viewTimes.front())));
}

}  // namespace kestrun
