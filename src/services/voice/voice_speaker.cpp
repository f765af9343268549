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

void VoiceSpeaker::Pump(int pumpMilliseconds,
                        const std::function<void(std::span<const float>, std::size_t)>& played) {
    const auto pump =
        static_cast<std::size_t>(format.samplingRate) * static_cast<std::size_t>(pumpMilliseconds) / 1000;
    // Two pumps' worth: a late pump still finds something playing.
    const std::size_t least = 2 * pump;
    SampleRing& queue = output->Queue();
    while (queue.Size() < least) {
        if (idle) {
            if (jitter.Buffered() == 0) return;
            // A new stream starts behind a pump more than the least, so that its next packet, a frame
            // later and perhaps a pump late, comes before the queue falls below the least. Starting
            // with nothing queued made the first frames concealed, their packets too late, and the
            // jitter buffer hold a frame more for the rest of the stream.
            silence.assign(least + pump, 0.0f);
            const std::size_t before = queue.Size();
            queue.Push(silence);
            if (played) played(silence, before);
        }
        idle = false;
        if (jitter.Get(packet) == VoiceJitter::Outcome::Packet) {
            misses = 0;
            // A packet that does not decode is concealed in its place.
            if (!decoder.Decode(packet, frame)) ++concealed;
        } else if (++misses > MaxConcealedFrames) {
            // The sender has gone quiet: the queue runs dry, and its next word starts a new stream.
            idle = true;
            misses = 0;
            jitter.Reset();
            return;
        } else {
            ++concealed;
            decoder.Conceal(frame);
        }
        const std::size_t before = queue.Size();
        queue.Push(frame);
        if (played) played(frame, before);
    }
}

}  // namespace kestrun
