#pragma once

#include <atomic>
#include <span>
#include <stdexcept>
#include <vector>

namespace kestrun {

/// `what()` is the kind of failure, as one word.
struct MicrophoneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A loop of mono samples that one thread fills while others read it. Nobody ever waits.
class CaptureClip {
public:
    CaptureClip(int length, int frequency) : samples(length), frequency(frequency) {}

    int Samples() const { return static_cast<int>(samples.size()); }
    int Frequency() const { return frequency; }

    // Both throw `MicrophoneError` once the device is lost.
    /// Where the next sample goes.
    int Position() const;
    /// A read that runs past the end goes on at the start.
    void GetData(std::span<float> target, int offset) const;

    /// Samples are held within -1 to 1, and those that are not finite become silence.
    void Write(std::span<const float> captured);
    void MarkDeviceLost() { deviceLost = true; }
    bool IsDeviceLost() const { return deviceLost; }

private:
    void CheckDevice() const;

    std::vector<std::atomic<float>> samples;
    int frequency;
    std::atomic<int> position = 0;
    std::atomic<bool> deviceLost = false;
};

}  // namespace kestrun
