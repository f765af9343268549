#pragma once

#include <span>

#include "battle/detector/bark_tuning.h"

namespace kestrun {

struct SoundFeatures {
    float rms = 0;
    /// The mean step from one sample to the next.
    float sharpness = 0;
    /// The energy of those steps against the loudness.
    float brightness = 0;
    float zeroCrossingRate = 0;
};

/// Turns one window of samples a frame into a bark power from 0 to 1. It rewards short, sharp, noisy
/// sounds, and gives next to nothing for humming, for a long howl or for a quiet room.
class BarkAnalysis {
public:
    BarkTuning tuning;

    /// While not listening, it only learns how loud the room is.
    void ProcessWindow(std::span<const float> samples, float frameSeconds, bool listening);
    void ResetActiveBark();

    float BarkPower() const { return barkPower; }
    bool IsBarking() const { return isBarking; }
    bool HasAnyVoiceInput() const { return hasAnyVoiceInput; }
    float CurrentRms() const { return current.rms; }
    float CurrentBrightness() const { return current.brightness; }
    /// The power before smoothing.
    float CurrentBarkScore() const { return currentBarkScore; }

    SoundFeatures AnalyzeSamples(std::span<const float> samples) const;
    float GetDurationScore(float duration) const;
    float GetSustainPenalty(float duration) const;
    static float GetSafeDeltaTime(float frameSeconds) { return std::max(frameSeconds, 0.001f); }

private:
    int GetSignalSign(float value) const;
    void UpdateBarkPower(const SoundFeatures& sound, float dt);
    void UpdateBurst(bool hasCandidateSound, float attackScore, float dt);
    void UpdateRmsHistory(float rms, float dt);
    static float SmoothPower(float power, float target, float dt);

    SoundFeatures current;
    float barkPower = 0;
    float currentBarkScore = 0;
    bool isBarking = false;
    bool hasAnyVoiceInput = false;

    float currentBurstDuration = 0;
    float silenceDuration = 0;
    float previousRms = 0;
    float smoothedRms = 0;
    /// The strongest recent attack, fading.
    float transientMemory = 0;
};

}  // namespace kestrun
