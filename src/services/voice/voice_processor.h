#pragma once

#include <memory>
#include <span>
#include <vector>

#include "services/voice/voice_resampler.h"

namespace webrtc {
class AudioProcessing;
}

namespace kestrun {

struct ProcessingSwitches {
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGain = true;

    bool operator==(const ProcessingSwitches&) const = default;
};

/// Echo cancellation, noise suppression and gain control on 10 ms blocks of one channel. What the
/// speakers play goes in as the echo's reference.
class VoiceProcessor {
public:
    /// Echo and noise are worked on in the speech band alone, up to 8 kHz: at the full rate they cost
    /// three times what Opus does.
    static constexpr int ProcessingRate = 16000;

    explicit VoiceProcessor(int samplingRate);
    ~VoiceProcessor();
    VoiceProcessor(const VoiceProcessor&) = delete;

    int BlockSamples() const { return samplingRate / 100; }

    void Configure(const ProcessingSwitches& switches);
    /// A block as it goes to the speakers.
    void AnalyzeRender(std::span<const float> block);
    /// `delayMilliseconds`: from a rendered sample's analysis to its echo's arrival here.
    void ProcessCapture(std::span<float> block, int delayMilliseconds);

private:
    /// Follows the voice's level towards a steady one, never lifting silence or noise.
    struct DigitalGain {
        float level = 0;
        float gain = 1;
        void Apply(std::span<float> block);
    };

    int samplingRate;
    int processingRate;
    std::unique_ptr<webrtc::AudioProcessing> processing;
    VoiceResampler captureDown;
    VoiceResampler captureUp;
    VoiceResampler renderDown;
    std::vector<float> band;
    std::vector<float> restored;
    DigitalGain digitalGain;
    ProcessingSwitches current{false, false, false};
};

}  // namespace kestrun
