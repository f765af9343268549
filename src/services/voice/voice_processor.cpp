/*
 * Cleans captured voice in 10 ms blocks. A block is brought down to the processing rate, goes
 * through WebRTC's echo canceller and noise suppressor, is brought back up and, last, has its gain
 * set at the full rate. Played blocks take the same way down through AnalyzeRender to serve as the
 * echo's reference. Both paths share the band buffer, so they must not run at the same time.
 */
#include "services/voice/voice_processor.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>
#include <cmath>

namespace kestrun {
namespace {

/// Quick and good enough below the processing band's edge.
constexpr int BandResamplerQuality = 2;

// 48000 and 24000 are worked on at 16000, while 8000 and 16000 stay as they are. 0, as for 12000,
// turns the WebRTC part off and leaves only the gain.
int ProcessingRateFor(int samplingRate) {
    constexpr int Native[] = {8000, 16000};
    if (std::ranges::find(Native, samplingRate) != std::end(Native)) return samplingRate;
    return samplingRate % 100 == 0 && samplingRate > VoiceProcessor::ProcessingRate
               ? VoiceProcessor::ProcessingRate
               : 0;
}

}  // namespace

// The floor of 8000 gives the resamplers a usable rate even when processingRate is 0 and they stay
// idle.
VoiceProcessor::VoiceProcessor(int samplingRate)
    : samplingRate(samplingRate),
      processingRate(ProcessingRateFor(samplingRate)),
      captureDown(samplingRate, std::max(processingRate, 8000), BandResamplerQuality),
      captureUp(std::max(processingRate, 8000), samplingRate, BandResamplerQuality),
      renderDown(samplingRate, std::max(processingRate, 8000), BandResamplerQuality) {
    if (processingRate == 0) return;
    // The canceller works from the delay that the recorder measures, rather than searching for it.
    processing.reset(webrtc::AudioProcessing::Create());
    processing->echo_cancellation()->enable_drift_compensation(false);
    processing->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kModerateSuppression);
    processing->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate);
    // The default switches are all on while `current` starts all off, so this call gets past the
    // equality check and does enable both stages.
    Configure({});
}

VoiceProcessor::~VoiceProcessor() = default;

// The recorder calls this on every pump, so unchanged switches return at once. `current` is kept
// even without WebRTC, because the gain reads it.
void VoiceProcessor::Configure(const ProcessingSwitches& switches) {
    if (switches == current) return;
    current = switches;
    if (!processing) return;
    processing->echo_cancellation()->Enable(switches.echoCancellation);
    processing->noise_suppression()->Enable(switches.noiseSuppression);
}

void VoiceProcessor::AnalyzeRender(std::span<const float> block) {
    if (!processing || !current.echoCancellation || static_cast<int>(block.size()) != BlockSamples()) return;
    band.clear();
    renderDown.Process(block, band);
    if (static_cast<int>(band.size()) != processingRate / 100) return;
    const webrtc::StreamConfig format(processingRate, 1);
    float* channels[] = {band.data()};
    processing->ProcessReverseStream(channels, format, format, channels);
}

void VoiceProcessor::ProcessCapture(std::span<float> block, int delayMilliseconds) {
    if (static_cast<int>(block.size()) != BlockSamples()) return;
    if (processing && (current.echoCancellation || current.noiseSuppression)) {
        band.clear();
        captureDown.Process(block, band);
        if (static_cast<int>(band.size()) == processingRate / 100) {
            const webrtc::StreamConfig format(processingRate, 1);
            // WebRTC wants the delay set anew before each ProcessStream while echo cancellation is
            // on.
            processing->set_stream_delay_ms(std::clamp(delayMilliseconds, 0, 500));
            float* channels[] = {band.data()};
            processing->ProcessStream(channels, format, format, channels);
            restored.clear();
            captureUp.Process(band, restored);
            // If the resampler gives another count, the block keeps its unprocessed sound.
            // Otherwise it is replaced whole, and so loses what lay above the processing band.
            if (restored.size() == block.size()) std::ranges::copy(restored, block.begin());
        }
    }
    if (current.autoGain) digitalGain.Apply(block);
}

// A peak level of 0.1 wants a gain of 0.5 / 0.1 = 5, reached slowly: from 1 the first block goes
// to 1.08. A sudden peak of 1.0 wants 1, and a gain of 5 drops to 3 at once. Below the noise floor
// the gain stays where it was but is still applied.
void VoiceProcessor::DigitalGain::Apply(std::span<float> block) {
    constexpr float Target = 0.5f;
    constexpr float MaxGain = 8;
    constexpr float NoiseFloor = 0.01f;
    float peak = 0;
    for (const float sample : block) peak = std::max(peak, std::abs(sample));
    // Quick to follow a louder voice, slow to forget it.
    level = std::max(peak, level * 0.97f);
    if (level > NoiseFloor) {
        const float wanted = std::clamp(Target / level, 1.0f, MaxGain);
        gain += (wanted - gain) * (wanted < gain ? 0.5f : 0.02f);
    }
    for (float& sample : block) sample = std::clamp(sample * gain, -1.0f, 1.0f);
}

}  // namespace kestrun
