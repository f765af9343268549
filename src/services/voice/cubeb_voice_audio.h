#pragma once

#include "engine/audio/cubeb_microphone.h"
#include "services/voice/voice_audio.h"

namespace kestrun {

/// The system's default devices through cubeb. Like the microphone, the speakers are opened and closed on
/// a thread of their own, since a frozen sound server hangs every call.
class CubebVoiceAudio : public VoiceAudio {
public:
    CubebVoiceAudio();
    ~CubebVoiceAudio() override;

    std::shared_ptr<CaptureClip> StartCapture(int frequency) override;
    void EndCapture() override;
    void StartPlayback(std::shared_ptr<PlaybackBuffer> buffer) override;
    void EndPlayback(const std::shared_ptr<PlaybackBuffer>& buffer) override;

    int InputLatencyMilliseconds() const override { return 10; }
    int OutputLatencyMilliseconds() const override;
    int PumpMilliseconds() const override { return 5; }

private:
    class Speakers;

    CubebMicrophone microphone;
    std::shared_ptr<Speakers> speakers;
    SoundThread thread;
};

}  // namespace kestrun
