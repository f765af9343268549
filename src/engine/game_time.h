#pragma once

#include <algorithm>
#include <cstdint>

namespace kestrun {

/// The two clocks, in seconds. They move only when a frame begins.
struct GameTime {
    /// A stall moves the game clock no further than this, so nothing leaps afterwards.
    static constexpr float MaxScaledDelta = 1.0f / 3;

    std::int64_t frame = 0;
    double real = 0;
    float realDelta = 0;
    double scaled = 0;
    float scaledDelta = 0;
    float scale = 1;

    double Now(bool unscaled) const { return unscaled ? real : scaled; }
    float Delta(bool unscaled) const { return unscaled ? realDelta : scaledDelta; }

    void Advance(double seconds) {
        ++frame;
        real += seconds;
        realDelta = static_cast<float>(seconds);
        scaledDelta = std::min(realDelta, MaxScaledDelta) * scale;
        scaled += scaledDelta;
    }
};

}  // namespace kestrun
