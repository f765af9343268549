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
    /// Keeps the queue playing until the next pump, `pumpMilliseconds` away at most, and no fuller than that
    /// needs: each sample queued is a sample of delay. `played` sees each frame with what was queued before
    /// it.
    void Pump(int pumpMilliseconds, const std::function<void(std::span<const float>, std::size_t)>& played);

    /// Whether it has had a voice to play lately.
    bool IsPlaying() const { return !idle; }
    int Buffered() const { return jitter.Buffered(); }
    /// Frames played in place of one that had not come or did not decode.
    std::uint64_t Concealed() const { return concealed; }

private:
    int actorNumber;
    VoiceFormat format;
    VoiceJitter jitter;
    VoiceDecoder decoder;
    std::shared_ptr<PlaybackBuffer> output;
    std::string packet;
    std::vector<float> frame;
    std::vector<float> silence;
    int misses = 0;
    std::uint64_t concealed = 0;
    bool idle = true;
};

}  // namespace kestrun
