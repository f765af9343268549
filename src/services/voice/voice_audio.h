#pragma once

#include "engine/audio/capture_clip.h"
#include "services/voice/playback_buffer.h"

namespace kestrun {

/// The voice's own sound devices: a capture beside the battle's, and a speaker for each remote voice. No
/// call waits for a device.
class VoiceAudio {
public:
    virtual ~VoiceAudio() = default;

    /// A looping capture of one second. It may fail now, with no clip, or later through the clip.
    virtual std::shared_ptr<CaptureClip> StartCapture(int frequency) = 0;
    virtual void EndCapture() = 0;

    /// Plays the buffer, mono, until it is ended.
    virtual void StartPlayback(std::shared_ptr<PlaybackBuffer> buffer) = 0;
    virtual void EndPlayback(const std::shared_ptr<PlaybackBuffer>& buffer) = 0;

    /// From a sample's capture to its arrival in the clip, and from its queueing to its sound beyond
    /// what is queued: the echo canceller needs the whole way.
    virtual int InputLatencyMilliseconds() const = 0;
    virtual int OutputLatencyMilliseconds() const = 0;
    /// How often the voice wants feeding, beyond every frame: real devices will not wait for a frame.
    virtual int PumpMilliseconds() const = 0;
};

}  // namespace kestrun
