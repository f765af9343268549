#pragma once

#include <functional>

#include "services/voice/playback_buffer.h"
#include "services/voice/voice_codec.h"
#include "services/voice/voice_jitter.h"

namespace kestrun {

/// What every new speaker starts with.
struct SpeakerSettings {
    bool mute = false;
    float volume = 1;
};

/// One remote voice: its packets in, through the jitter buffer and the decoder, to its playback queue.
class VoiceSpeaker {
public:
    /// Losses concealed in a row before the voice counts as silent and the stream starts over.
    static constexpr int MaxConcealedFrames = 5;

    VoiceSpeaker(int actorNumber, const VoiceFormat& format);

    int ActorNumber() const { return actorNumber; }
    const std::shared_ptr<PlaybackBuffer>& Output() const { return output; }
    void Apply(const SpeakerSettings& settings);
    SpeakerSettings Settings() const;

    void Receive(std::uint32_t sequence, std::string_view packet);
    /// Tops the queue up to `targetSamples`; `played` sees each frame with what was queued before it.
    void Pump(std::size_t targetSamples,
              const std::function<void(std::span<const float>, std::size_t)>& played);

    /// Whether it has had a voice to play lately.
    bool IsPlaying() const { return !idle; }
    int Buffered() const { return jitter.Buffered(); }

private:
    int actorNumber;
    VoiceFormat format;
    VoiceJitter jitter;
    VoiceDecoder decoder;
    std::shared_ptr<PlaybackBuffer> output;
    std::string packet;
    std::vector<float> frame;
    int misses = 0;
    bool idle = true;
};

}  // namespace kestrun
