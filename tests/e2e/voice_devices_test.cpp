#include <gmock/gmock.h>

#include "battle/voice/photon_voice_speaker_gain.h"
#include "services/voice/cubeb_voice_audio.h"
#include "support/headless.h"
#include "support/virtual_microphone.h"

namespace kestrun {
namespace {

/// The voice's own capture and a speaker, on their audio threads, while the main thread feeds the one and
/// turns the other's gain.
TEST(VoiceDevices, CaptureAndSpeakerRunBesideTheMainThread) {
    const VirtualMicrophone sound;
    CubebVoiceAudio audio;
    const std::shared_ptr<CaptureClip> clip = audio.StartCapture(48000);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(WaitFor([&] { return clip->Position() > 0; }, 10));

    auto speaker = std::make_shared<PlaybackBuffer>(48000, 24000);
    speaker->SetFilter(std::make_unique<PhotonVoiceSpeakerGain>());
    auto* gain = static_cast<PhotonVoiceSpeakerGain*>(speaker->Filter());
    audio.StartPlayback(speaker);
    const std::vector<float> frame(960, 0.1f);
    EXPECT_TRUE(WaitFor(
        [&] {
            speaker->Queue().Push(frame);
            gain->SetGain(gain->Gain() == 1 ? 0.5f : 1);
            speaker->volume = 0.9f;
            return speaker->rendered.load() > 48000;
        },
        10));
    audio.EndPlayback(speaker);
    audio.EndCapture();
}

}  // namespace
}  // namespace kestrun
