/*
 * Passes samples from a capturing thread to readers through a ring of atomics, without locks.
 */
#include "engine/audio/capture_clip.h"

#include <algorithm>
#include <cmath>

namespace kestrun {

void CaptureClip::CheckDevice() const {
    if (deviceLost) throw MicrophoneError("DeviceUnavailable");
}

int CaptureClip::Position() const {
    CheckDevice();
    return position.load(std::memory_order_acquire);
}

void CaptureClip::GetData(std::span<float> target, int offset) const {
    CheckDevice();
    for (float& sample : target) {
        sample = samples[offset].load(std::memory_order_relaxed);
        // With 100 samples, a read from offset 98 takes 98, 99, 0, 1.
        if (++offset == Samples()) offset = 0;
    }
}

void CaptureClip::Write(std::span<const float> captured) {
    int next = position.load(std::memory_order_relaxed);
    for (const float sample : captured) {
        samples[next].store(std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0,
                            std::memory_order_relaxed);
        if (++next == Samples()) next = 0;
    }
    // Published last: a reader that acquires this position also sees the samples written before
    // it.
    position.store(next, std::memory_order_release);
}

}  // namespace kestrun
