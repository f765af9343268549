#include "services/voice/voice_processor.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <algorithm>

namespace kestrun {

VoiceProcessor::VoiceProcessor(int samplingRate) : samplingRate(samplingRate) {
    constexpr int Native[] = {8000, 16000, 32000, 48000};
    if (std::ranges::find(Native, samplingRate) == std::end(Native)) return;
    webrtc::Config config;
    // Both keep the canceller on its feet when the devices' clocks drift apart.
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    processing.reset(webrtc::AudioProcessing::Create(config));
    processing->high_pass_filter()->Enable(true);
    processing->echo_cancellation()->enable_drift_compensation(false);
    processing->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kModerateSuppression);
    processing->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate);
    processing->gain_control()->set_mode(webrtc::GainControl::kAdaptiveDigital);
    processing->gain_control()->set_target_level_dbfs(6);
    processing->gain_control()->enable_limiter(true);
    Configure({});
}

VoiceProcessor::~VoiceProcessor() = default;

void VoiceProcessor::Configure(const ProcessingSwitches& switches) {
    if (!processing || switches == current) return;
    current = switches;
    processing->echo_cancellation()->Enable(switches.echoCancellation);
    processing->noise_suppression()->Enable(switches.noiseSuppression);
    processing->gain_control()->Enable(switches.autoGain);
}

void VoiceProcessor::AnalyzeRender(std::span<const float> block) {
    if (!processing || static_cast<int>(block.size()) != BlockSamples()) return;
    const float* channels[] = {block.data()};
    processing->AnalyzeReverseStream(channels, block.size(), samplingRate,
                                     webrtc::AudioProcessing::ChannelLayout::kMono);
}

void VoiceProcessor::ProcessCapture(std::span<float> block, int delayMilliseconds) {
    if (!processing || static_cast<int>(block.size()) != BlockSamples()) return;
    const webrtc::StreamConfig format(samplingRate, 1);
    processing->set_stream_delay_ms(std::clamp(delayMilliseconds, 0, 500));
    float* channels[] = {block.data()};
    processing->ProcessStream(channels, format, format, channels);
}

}  // namespace kestrun
