/*
 * Keeps the mean and the peak of the absolute sample values for the latest blocks in two rings.
 */
#include "services/voice/level_meter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrun {

float LevelMeter::CurrentAvgAmp() const {
    // Divides by all ten, so blocks not yet taken count as silence.
    return std::accumulate(averages.begin(), averages.end(), 0.0f) / Blocks;
}

float LevelMeter::CurrentPeakAmp() const {
    return *std::ranges::max_element(peaks);
}

void LevelMeter::Take(std::span<const float> block) {
    if (block.empty()) return;
    float sum = 0;
    float peak = 0;
    for (const float sample : block) {
        sum += std::abs(sample);
        peak = std::max(peak, std::abs(sample));
    }
    averages[next] = sum / static_cast<float>(block.size());
    peaks[next] = peak;
    // The oldest block is the next to be overwritten.
    next = (next + 1) % Blocks;
}

}  // namespace kestrun
