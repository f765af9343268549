/*
 * Measures a window of samples and turns it into a smoothed bark power. ProcessWindow runs the
 * path: AnalyzeSamples extracts four features, UpdateBarkPower scores them, and UpdateRmsHistory
 * then records the loudness as the baseline for later windows. The score also depends on time,
 * since UpdateBurst tracks how long the present sound has lasted and how hard it began. All
 * durations advance by the frame time passed in, so one call per frame is assumed.
 */
#include "battle/detector/bark_analysis.h"

#include "engine/maths.h"

namespace kestrun {
namespace {

/// Over this long the scores of a sound that will not stop sink to their floors.
constexpr float LongSoundFadeSeconds = 0.45f;

constexpr std::size_t BlockSize = 256;

// Moves by a share that depends on the elapsed time, so the result hardly varies with the frame
// rate. At rate 35 and dt 0.02 the share is 1 - exp(-0.7), about 0.50.
float Approach(float value, float target, float ratePerSecond, float dt) {
    return Lerp(value, target, 1 - std::exp(-ratePerSecond * dt));
}

/// Counts the changes of sign from `lastSign` on, and moves that along. Zeros are skipped, so a crossing
/// counts across a quiet gap.
int CountCrossings(std::span<const int> signs, int& lastSign) {
    // One slot more than a block, for the sign carried over from the block before. The caller must
    // not pass more than BlockSize signs.
    int gathered[1 + BlockSize];
    gathered[0] = lastSign;
    std::size_t count = 1;
    for (const int sign : signs) {
        gathered[count] = sign;
        // The lowest bit is 1 for both 1 and -1, and 0 for zero.
        count += sign & 1;  // The next sign overwrites a zero.
    }
    int crossings = 0;
    // The signs 1, 0, -1 are gathered as 1, -1 and give one crossing. A leading zero from a quiet
    // start matches no neighbour and adds none.
    for (std::size_t i = 1; i < count; ++i) crossings += gathered[i] == -gathered[i - 1];
    lastSign = gathered[count - 1];
    return crossings;
}

}  // namespace

// The window must hold at least one sample, because the analysis reads the first one
// unconditionally.
void BarkAnalysis::ProcessWindow(std::span<const float> samples, float frameSeconds, bool listening) {
    const float dt = GetSafeDeltaTime(frameSeconds);
    current = AnalyzeSamples(samples);
    if (listening) {
        UpdateBarkPower(current, dt);
    } else {
        ResetActiveBark();
    }
    // Last, because the scoring above compares this window with the earlier ones. Recorded sooner,
    // the loudness would be compared with itself and the rise would vanish.
    UpdateRmsHistory(current.rms, dt);
}

void BarkAnalysis::ResetActiveBark() {
    barkPower = currentBarkScore = transientMemory = currentBurstDuration = 0;
    isBarking = hasAnyVoiceInput = false;
    // Puts the silence at its limit, so the next window without a candidate counts as past the
    // release time. The loudness history is kept on purpose: it describes the room, not the bark.
    silenceDuration = tuning.soundReleaseTime;
}

// With a gate of 0.01, 0.02 gives 1, -0.02 gives -1 and 0.005 gives 0, so faint noise around zero
// makes no crossings.
int BarkAnalysis::GetSignalSign(float value) const {
    // Arithmetic instead of branches, which noise would send the wrong way half of the time.
    return (std::abs(value) >= tuning.zeroCrossingNoiseGate) * (2 * (value > 0) - 1);
}

SoundFeatures BarkAnalysis::AnalyzeSamples(std::span<const float> samples) const {
    float squares = samples[0] * samples[0];
    float steps = 0;
    float squaredSteps = 0;
    int crossings = 0;
    int lastSign = GetSignalSign(samples[0]);
    // In blocks, so that all but the gathering of the signs runs in vector registers.
    for (std::size_t start = 1; start < samples.size(); start += BlockSize) {
        const std::size_t size = std::min(BlockSize, samples.size() - start);
        const float* block = &samples[start];
        // Valid for the first block too, since start begins at 1. It reaches into the block
        // before, so the step across a block's edge is not lost.
        const float* before = block - 1;
        // The signs are stored first because counting them depends on their order, which the
        // vectorised loop cannot follow.
        int signs[BlockSize];
#pragma omp simd reduction(+ : squares, steps, squaredSteps)
        for (std::size_t i = 0; i < size; ++i) {
            const float step = block[i] - before[i];
            squares += block[i] * block[i];
            steps += std::abs(step);
            squaredSteps += step * step;
            signs[i] = GetSignalSign(block[i]);
        }
        crossings += CountCrossings({signs, size}, lastSign);
    }

    const auto count = static_cast<float>(samples.size());
    // A single sample has no steps, and the floor of 1 keeps the divisions below defined.
    const float stepCount = std::max(count - 1, 1.0f);
    const float rms = std::sqrt(squares / count);
    // The samples 0.5, -0.5, 0.5, -0.5 give an rms of 0.5, a sharpness of 1, a brightness near 2
    // that is clamped to 1, and 3 crossings in 3 steps, so a rate of 1. The small addend keeps
    // silence from dividing by zero.
    return {.rms = rms,
            .sharpness = steps / stepCount,
            .brightness = Clamp01(std::sqrt(squaredSteps / stepCount) / (rms + 0.0001f)),
            .zeroCrossingRate = crossings / stepCount};
}

void BarkAnalysis::UpdateBarkPower(const SoundFeatures& sound, float dt) {
    const float rmsScore = InverseLerp(tuning.minRms, tuning.strongRms, sound.rms);
    const float sharpScore = InverseLerp(tuning.minSharpness, tuning.strongSharpness, sound.sharpness);
    const float brightScore = InverseLerp(tuning.minBrightness, tuning.strongBrightness, sound.brightness);
    const float zcrScore =
        InverseLerp(tuning.minZeroCrossingRate, tuning.strongZeroCrossingRate, sound.zeroCrossingRate);
    // Taking the lower baseline lets an attack last beyond its first window: at 0.10 after 0.08,
    // with a smoothed 0.02, the rise is still 0.08.
    const float rise = sound.rms - std::min(previousRms, smoothedRms);
    const float attackScore = InverseLerp(tuning.minRmsRise, tuning.strongRmsRise, rise);

    const float texture = Clamp01(0.55f * sharpScore + 0.45f * zcrScore);
    const float tone = Clamp01(0.45f * brightScore + 0.55f * texture);
    const bool hasTone = tone >= tuning.minToneScore;

    // A hard attack makes up for a dull tone.
    const bool isCandidate =
        rmsScore > 0 && ((texture > 0.05f && hasTone) || (texture > 0.08f && attackScore >= 0.55f));
    // Before the scoring, which needs this window counted in the burst: a duration of 0 would
    // score 0.
    UpdateBurst(isCandidate, attackScore, dt);

    currentBarkScore = 0;
    if (isCandidate) {
        // A candidate without enough tone got here by its attack and is weakened: at half of
        // minToneScore the gate is 0.675.
        const float toneGate = hasTone ? 1 : Lerp(0.35f, 1, tone / std::max(tuning.minToneScore, 0.0001f));
        // The weights and the constant add up to 1, so full marks everywhere give exactly 1.
        const float character = Clamp01(0.2f * brightScore + 0.12f + 0.43f * texture +
                                        0.25f * std::max(attackScore, transientMemory));
        // A product, so one factor near zero is enough to hold the score down, however good the
        // others are.
        currentBarkScore = Clamp01(GetSustainPenalty(currentBurstDuration) * (0.65f * texture + 0.35f) *
                                   toneGate * GetDurationScore(currentBurstDuration) * rmsScore * character);
    }

    // Also runs without a candidate, with a target of 0, which is how the power fades after a
    // bark.
    barkPower = SmoothPower(barkPower, currentBarkScore, dt);
    isBarking = barkPower >= tuning.barkThreshold;
    hasAnyVoiceInput = isBarking || sound.rms >= tuning.animationRms;
}

void BarkAnalysis::UpdateBurst(bool hasCandidateSound, float attackScore, float dt) {
    if (!hasCandidateSound) silenceDuration += dt;
    // Must come before the new time is added, or the first window of a new bark would be wiped.
    // Gaps up to the release time do not end a burst: at 0.1 and steps of 0.03, the fourth quiet
    // window does.
    if (silenceDuration > tuning.soundReleaseTime) currentBurstDuration = 0;
    if (hasCandidateSound) {
        currentBurstDuration += dt;
        silenceDuration = 0;
        transientMemory = std::max(transientMemory, attackScore);
    }
    // Fades in a straight line: with a memory time of 0.1 and dt 0.02, 0.8 becomes 0.6. A time
    // near zero switches the memory off and avoids the division.
    transientMemory = tuning.transientMemoryTime > 0.0001f
                          ? MoveTowards(transientMemory, 0, dt / tuning.transientMemoryTime)
                          : 0;
}

// Climbs towards 0.65 before minBarkDuration, is 1 at the ideal length, 0.55 at the maximum, and
// sinks to 0.08 after that. With a minimum of 0.1, a burst of 0.05 scores 0.325.
float BarkAnalysis::GetDurationScore(float duration) const {
    if (duration <= 0) return 0;
    if (duration < tuning.minBarkDuration) return 0.65f * duration / tuning.minBarkDuration;
    if (duration <= tuning.maxBarkDuration) {
        return Lerp(1, 0.55f, InverseLerp(tuning.idealBarkDuration, tuning.maxBarkDuration, duration));
    }
    // Kept just above the maximum, so that the range below is not empty whatever the tuning says.
    const float end =
        std::max(tuning.maxBarkDuration + 0.0001f, tuning.longSoundPenaltyAfter + LongSoundFadeSeconds);
    return Lerp(0.55f, 0.08f, InverseLerp(tuning.maxBarkDuration, end, duration));
}

// Falls in two stretches that meet at longSoundPenaltyAfter, so there is no jump. With limits of
// 0.3 and 0.6 and a penalty of 0.4, a duration of 0.45 gives 0.7.
float BarkAnalysis::GetSustainPenalty(float duration) const {
    const float longSound = tuning.longSoundPenaltyAfter;
    if (duration <= tuning.sustainedTonePenaltyAfter) return 1;
    if (duration <= longSound) {
        return Lerp(1, tuning.sustainedTonePenalty,
                    InverseLerp(tuning.sustainedTonePenaltyAfter, longSound, duration));
    }
    return Lerp(tuning.sustainedTonePenalty, 0.05f,
                InverseLerp(longSound, longSound + LongSoundFadeSeconds, duration));
}

float BarkAnalysis::SmoothPower(float power, float target, float dt) {
    const float smoothed = Approach(power, target, target > power ? 35 : 18, dt);
    // The approach alone would never quite reach 0. The cut also holds back tiny scores: from 0
    // with a target of 0.02 and dt 0.02, the first step is about 0.01 and falls back to 0.
    return smoothed < 0.015f ? 0 : std::min(smoothed, 1.0f);
}

void BarkAnalysis::UpdateRmsHistory(float rms, float dt) {
    // The baseline rises slowly and falls fast, so a bark stands out from it through its whole onset.
    previousRms = rms;
    // With dt 0.02 the baseline covers about 5% of the gap on the way up and 15% on the way down.
    smoothedRms = Approach(smoothedRms, rms, smoothedRms < rms ? 2.5f : 8, dt);
}

}  // namespace kestrun
