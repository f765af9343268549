#pragma once

#include <memory>

#include "services/voice/sample_ring.h"

namespace kestrun {

/// Works on a speaker's samples on the audio thread, just before they are played. It may not allocate or
/// wait.
class AudioFilter {
public:
    virtual ~AudioFilter() = default;
    virtual void OnAudioFilterRead(std::span<float> data, int channels) = 0;
};

/// One speaker's samples on their way to the device. The main thread queues them and sets the controls;
/// the audio thread renders them.
class PlaybackBuffer {
public:
    PlaybackBuffer(int frequency, std::size_t capacity) : frequency(frequency), queue(capacity) {}

    int Frequency() const { return frequency; }
    SampleRing& Queue() { return queue; }

    /// A muted speaker plays silence but keeps its pace, so that its queue does not grow.
    std::atomic<bool> muted = false;
    std::atomic<float> volume = 1;

    /// Set once: the audio thread must never see a filter go.
    bool SetFilter(std::unique_ptr<AudioFilter> newFilter);
    AudioFilter* Filter() const { return filter.load(std::memory_order_acquire); }

    /// The audio thread's part. Silence fills what the queue lacks.
    void Render(std::span<float> output);

    std::atomic<std::uint64_t> rendered = 0;

private:
    int frequency;
    SampleRing queue;
    std::unique_ptr<AudioFilter> ownedFilter;
    std::atomic<AudioFilter*> filter = nullptr;
    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<AudioFilter*>::is_always_lock_free,
                  "the audio thread may not wait");
};

}  // namespace kestrun
