#pragma once

#include <span>
#include <vector>

struct SpeexResamplerState_;

namespace kestrun {

/// One channel from one rate to another, keeping its state between calls.
class VoiceResampler {
public:
    /// Quality from 0 to 10: Speex's default for speech is 4.
    VoiceResampler(int fromRate, int toRate, int quality = 4);
    ~VoiceResampler();
    VoiceResampler(const VoiceResampler&) = delete;

    /// Appends the converted samples to `output`.
    void Process(std::span<const float> input, std::vector<float>& output);

private:
    int fromRate;
    int toRate;
    SpeexResamplerState_* state = nullptr;
};

}  // namespace kestrun
