/*
 * Scales the samples of a playback buffer in place and clamps them, so at a gain of 2 a sample of
 * 0.7 becomes 1.
 */
#include "battle/voice/photon_voice_speaker_gain.h"

#include <algorithm>
#include <cmath>

namespace kestrun {

void PhotonVoiceSpeakerGain::OnAudioFilterRead(std::span<float> data, int /*channels*/) {
    const float factor = Gain();
    // At a gain of 1 the samples pass through as they came, without the clamp either.
    if (data.empty() || std::abs(1 - factor) < 0.000001f * std::max(std::abs(factor), 1.0f)) return;
    for (float& sample : data) sample = std::clamp(factor * sample, -1.0f, 1.0f);
}

}  // namespace kestrun
