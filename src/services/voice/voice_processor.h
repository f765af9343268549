#pragma once

#include <memory>
#include <span>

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
    explicit VoiceProcessor(int samplingRate);
    ~VoiceProcessor();
    VoiceProcessor(const VoiceProcessor&) = delete;

    /// Rates other than 8, 16, 32 and 48 kHz pass unprocessed.
    bool IsActive() const { return processing != nullptr; }
    int BlockSamples() const { return samplingRate / 100; }

    void Configure(const ProcessingSwitches& switches);
    /// A block as it goes to the speakers.
    void AnalyzeRender(std::span<const float> block);
    /// `delayMilliseconds`: from a rendered sample's analysis to its echo's arrival here.
    void ProcessCapture(std::span<float> block, int delayMilliseconds);

private:
    int samplingRate;
    std::unique_ptr<webrtc::AudioProcessing> processing;
    ProcessingSwitches current{false, false, false};
};

}  // namespace kestrun
