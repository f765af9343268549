#include "services/voice/voice_speaker.h"

namespace kestrun {

VoiceSpeaker::VoiceSpeaker(int actorNumber, const VoiceFormat& wanted)
    : actorNumber(actorNumber),
      format(wanted.Valid()),
      jitter(format.FrameSamples()),
      decoder(format),
      // Half a second: far more than is ever queued.
      output(std::make_shared<PlaybackBuffer>(format.samplingRate,
                                              static_cast<std::size_t>(format.samplingRate / 2))),
      frame(static_cast<std::size_t>(format.FrameSamples())) {}

void VoiceSpeaker::Apply(const SpeakerSettings& settings) {
    output->muted.store(settings.mute, std::memory_order_relaxed);
    output->volume.store(settings.volume, std::memory_order_relaxed);
}

SpeakerSettings VoiceSpeaker::Settings() const {
    return {output->muted.load(std::memory_order_relaxed), output->volume.load(std::memory_order_relaxed)};
}

void VoiceSpeaker::Receive(std::uint32_t sequence, std::string_view bytes) {
    jitter.Put(sequence, bytes);
}

void VoiceSpeaker::Pump(std::size_t targetSamples,
                        const std::function<void(std::span<const float>, std::size_t)>& played) {
    SampleRing& queue = output->Queue();
    while (queue.Size() < targetSamples) {
        if (idle && jitter.Buffered() == 0) return;
        idle = false;
        if (jitter.Get(packet) == VoiceJitter::Outcome::Packet) {
            misses = 0;
            // A packet that does not decode is concealed in its place.
            decoder.Decode(packet, frame);
        } else if (++misses > MaxConcealedFrames) {
            // The sender has gone quiet: the queue runs dry, and its next word starts a new stream.
            idle = true;
            misses = 0;
            jitter.Reset();
            return;
        } else {
            decoder.Conceal(frame);
        }
        const std::size_t before = queue.Size();
        queue.Push(frame);
        if (played) played(frame, before);
    }
}

}  // namespace kestrun
