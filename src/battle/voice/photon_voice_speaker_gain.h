#pragma once

#include <atomic>

#include "services/voice/playback_buffer.h"

namespace kestrun {

/// A speaker's gain, applied on the audio thread; the main thread sets it.
class PhotonVoiceSpeakerGain : public AudioFilter {
public:
    float Gain() const { return gain.load(std::memory_order_relaxed); }
    /// Never below 0.
    void SetGain(float value) { gain.store(std::max(value, 0.0f), std::memory_order_relaxed); }

    void OnAudioFilterRead(std::span<float> data, int channels) override;

private:
    std::atomic<float> gain = 1;
};

}  // namespace kestrun
