/*
 * Settles tuning values in place, mostly by lifting the upper one of a pair just above its lower
 * partner.
 */
#include "battle/detector/bark_tuning.h"

#include "engine/maths.h"

namespace kestrun {

void BarkTuning::ApplyRangeRules() {
    constexpr float Gap = 0.0001f;
    strongRms = std::max(strongRms, minRms + Gap);
    // The cap at `minRms` comes first and the floor last, so the floor wins if `minRms` is itself
    // below the gap.
    animationRms = std::max(Gap, std::min(animationRms, minRms));
    strongSharpness = std::max(strongSharpness, minSharpness + Gap);
    barkThreshold = Clamp01(barkThreshold);

    // The durations are settled from short to long because each floor builds on the one before:
    // 0.5, 0.2 and 0.1 become 0.5, 0.5001 and 0.5002.
    minBarkDuration = std::max(minBarkDuration, 0.01f);
    idealBarkDuration = std::max(idealBarkDuration, minBarkDuration + Gap);
    maxBarkDuration = std::max(maxBarkDuration, idealBarkDuration + Gap);
    soundReleaseTime = std::max(soundReleaseTime, 0.01f);
    strongRmsRise = std::max(strongRmsRise, minRmsRise + Gap);
    transientMemoryTime = std::max(transientMemoryTime, 0.01f);

    strongBrightness = std::max(strongBrightness, minBrightness + Gap);
    strongZeroCrossingRate = std::max(strongZeroCrossingRate, minZeroCrossingRate + Gap);
    zeroCrossingNoiseGate = std::max(zeroCrossingNoiseGate, 0.0f);
    minToneScore = Clamp01(minToneScore);
    sustainedTonePenaltyAfter = std::max(sustainedTonePenaltyAfter, 0.01f);
    sustainedTonePenalty = Clamp01(sustainedTonePenalty);
}

}  // namespace kestrun
