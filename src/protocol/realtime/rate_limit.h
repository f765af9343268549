#pragma once

#include <algorithm>
#include <cstdint>

namespace kestrun {

/// So many a second on average, and a burst of `burst` after a rest: a bucket of tokens that refills.
class RateLimit {
public:
    RateLimit(float perSecond, float burst) : perSecond(perSecond), burst(burst), tokens(burst) {}

    /// Takes `count` tokens at `now`, in wrapping milliseconds; false, taking none, when fewer are left.
    bool Take(std::uint32_t now, float count = 1) {
        if (hasStarted) {
            const auto elapsed = static_cast<float>(now - last);
            tokens = std::min(burst, tokens + elapsed * perSecond / 1000);
        }
        hasStarted = true;
        last = now;
        if (tokens < count) return false;
        tokens -= count;
        return true;
    }

private:
    float perSecond;
    float burst;
    float tokens;
    std::uint32_t last = 0;
    bool hasStarted = false;
};

}  // namespace kestrun
