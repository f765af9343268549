#pragma once

#include <array>
#include <span>

namespace kestrun {

/// The loudness of the last tenth of a second of what the recorder sends, in blocks.
class LevelMeter {
public:
    static constexpr int Blocks = 10;

    float CurrentAvgAmp() const;
    float CurrentPeakAmp() const;

    void Take(std::span<const float> block);
    void Reset() { *this = {}; }

private:
    std::array<float, Blocks> averages{};
    std::array<float, Blocks> peaks{};
    int next = 0;
};

}  // namespace kestrun
