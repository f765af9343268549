/*
 * Renders a speaker in a fixed order: queued samples, silence for the rest, the gain, then the
 * filter.
 */
#include "services/voice/playback_buffer.h"

#include <algorithm>

namespace kestrun {

bool PlaybackBuffer::SetFilter(std::unique_ptr<AudioFilter> newFilter) {
    if (ownedFilter || !newFilter) return false;
    ownedFilter = std::move(newFilter);
    // The release pairs with the acquire in `Filter`, so the audio thread sees a finished object.
    filter.store(ownedFilter.get(), std::memory_order_release);
    return true;
}

void PlaybackBuffer::Render(std::span<float> output) {
    const std::size_t taken = queue.Pop(output);
    std::fill(output.begin() + static_cast<std::ptrdiff_t>(taken), output.end(), 0.0f);
    rendered.fetch_add(output.size(), std::memory_order_relaxed);

    const float gain = muted.load(std::memory_order_relaxed) ? 0.0f : volume.load(std::memory_order_relaxed);
    if (gain != 1) {
        for (float& sample : output) sample *= gain;
    }
    // Comes after the gain, so the filter gets silence from a muted speaker.
    if (AudioFilter* active = Filter()) active->OnAudioFilterRead(output, 1);
}

}  // namespace kestrun
