#pragma once

#include "engine/field.h"

namespace kestrun {

/// What counts as a bark. A feature scores 0 at its `min…` value and 1 at its `strong…` one; times are
/// in seconds.
struct BarkTuning {
    Q_GADGET
    QML_ANONYMOUS

public:
    // Bark Tuning
    FIELD(float, minRms, 0.025f)
    FIELD(float, strongRms, 0.14f)
    /// From this loudness on the dog moves its mouth, even without any power.
    FIELD(float, animationRms, 0.012f)
    FIELD(float, minSharpness, 0.012f)
    FIELD(float, strongSharpness, 0.06f)
    FIELD(float, barkThreshold, 0.28f)
    FIELD(float, longSoundPenaltyAfter, 0.65f)

    // Bark Shape
    FIELD(float, minBarkDuration, 0.06f)
    FIELD(float, idealBarkDuration, 0.28f)
    FIELD(float, maxBarkDuration, 0.55f)
    /// A longer silence than this ends a burst.
    FIELD(float, soundReleaseTime, 0.08f)
    FIELD(float, minRmsRise, 0.018f)
    FIELD(float, strongRmsRise, 0.075f)
    FIELD(float, transientMemoryTime, 0.22f)

    // Tone Filter
    FIELD(float, minBrightness, 0.055f)
    FIELD(float, strongBrightness, 0.22f)
    FIELD(float, minZeroCrossingRate, 0.07f)
    FIELD(float, strongZeroCrossingRate, 0.22f)
    FIELD(float, zeroCrossingNoiseGate, 0.003f)
    FIELD(float, minToneScore, 0.18f)
    FIELD(float, sustainedTonePenaltyAfter, 0.45f)
    FIELD(float, sustainedTonePenalty, 0.25f)

    /// Moves values that make no sense together to the nearest that do.
    void ApplyRangeRules();

    bool operator==(const BarkTuning&) const = default;
};

}  // namespace kestrun
