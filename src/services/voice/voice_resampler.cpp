/*
 * Wraps a mono Speex resampler whose filter state carries over between calls, so one stream's
 * blocks go through one instance, in order.
 */
#include "services/voice/voice_resampler.h"

#include <speex/speex_resampler.h>

namespace kestrun {
VoiceResampler::VoiceResampler(int fromRate, int toRate, int quality) : fromRate(fromRate), toRate(toRate) {
    if (fromRate == toRate) return;
    int error = RESAMPLER_ERR_SUCCESS;
    state = speex_resampler_init(1, static_cast<spx_uint32_t>(fromRate), static_cast<spx_uint32_t>(toRate),
                                 quality, &error);
    if (error != RESAMPLER_ERR_SUCCESS) state = nullptr;
}

VoiceResampler::~VoiceResampler() {
    if (state) speex_resampler_destroy(state);
}

void VoiceResampler::Process(std::span<const float> input, std::vector<float>& output) {
    if (!state) {
        // The same rate, or none that Speex takes: the samples pass as they are.
        output.insert(output.end(), input.begin(), input.end());
        return;
    }
    const std::size_t start = output.size();
    // The length the rates give, rounded down, plus 16 spare for rounding and the filter's carried
    // state: 441 samples from 44100 to 48000 get 480 + 16 = 496.
    const std::size_t room =
        input.size() * static_cast<std::size_t>(toRate) / static_cast<std::size_t>(fromRate) + 16;
    output.resize(start + room);
    auto inLength = static_cast<spx_uint32_t>(input.size());
    auto outLength = static_cast<spx_uint32_t>(room);
    speex_resampler_process_float(state, 0, input.data(), &inLength, output.data() + start, &outLength);
    // Speex has set outLength to the count it wrote, so this cuts the unused room and keeps what
    // the caller had before start.
    output.resize(start + outLength);
}

}  // namespace kestrun
