#pragma once

#include <deque>

namespace kestrun {

/// At most so many other players' profiles in any window of so many seconds.
class ProfileViewLimit {
public:
    /// Counts a view at `now` (real seconds) and gives 0, or gives the whole seconds, at least 1, until
    /// the oldest counted view leaves the window and counts nothing. A view leaves exactly `windowSeconds`
    /// after it was counted; both limits are at least 1.
    static int TryConsume(std::deque<double>& viewTimes, int maxViews, double windowSeconds, double now);
};

}  // namespace kestrun
